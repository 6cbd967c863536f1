#pragma once

#include <QString>
#include <QStringList>

// The X server's auto-repeat of one key (a keysym name such as "space"), read over a connection
// of our own: the names of the keyboards on which the key does not repeat, the core keyboard
// (the one `xset q` shows) included. Empty when it repeats on every keyboard; "no display"
// when the server cannot be reached.
QStringList keyboardsNotRepeating(const QString& keysym);
// Switches the key's auto-repeat back on wherever it was off, so that a test that found it off
// leaves the session as it should be; the names of the keyboards it was off on.
QStringList restoreKeyRepeat(const QString& keysym);

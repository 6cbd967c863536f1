#pragma once

#include <QStringList>

// The applications that a window's class tells apart for the keys that paste the clipboard into
// them: terminals with Ctrl+Shift+V, terminals without any paste keys, and GNU Emacs with
// Shift+Insert.

// Whether a window class (WM_CLASS: instance and class) belongs to a terminal application that
// pastes the clipboard with Ctrl+Shift+V. Used where the focused element cannot be read, as in
// terminals that are not on the accessibility bus. Case-insensitive; either string may match.
bool isTerminalWindowClass(const QStringList& windowClass);
// Whether a window class belongs to a terminal that binds no keys to paste the clipboard (xterm
// and rxvt paste the primary selection only, and send Ctrl+V and Ctrl+Shift+V to their program).
bool isTerminalWithoutPasteKeys(const QStringList& windowClass);
// Whether a window class belongs to a frame of GNU Emacs, whichever name started it (Emacs in a
// terminal has the terminal's window); told by the class string alone. Its focused element on the
// accessibility bus is a panel that shows no text; Ctrl+V scrolls there, and Shift+Insert inserts
// the clipboard.
bool isEmacsWindowClass(const QStringList& windowClass);

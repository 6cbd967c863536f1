#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Every format the pasteboard held, as (MIME type, data) in the owner's order.
using PasteboardContents = QList<std::pair<QString, QByteArray>>;

// The general pasteboard (the desktop's clipboard). Used on the main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard();

    virtual PasteboardContents contents() const = 0;
    // Replaces everything on the pasteboard.
    virtual void setContents(const PasteboardContents& contents) = 0;
    virtual void setString(const QString& text) = 0;
    // Grows whenever the content changes, through this object or another application.
    virtual quint64 changeCount() const = 0;
    // Whether the text of the latest setString is still ours and no other application has read it
    // yet. A desktop whose clipboard keeps the data itself, not its owner, never waits for a reader.
    virtual bool isUnread() const { return false; }
};

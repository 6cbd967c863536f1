#pragma once

#include "Platform/Pasteboard.h"

#include <QObject>

#include <memory>

// The pasteboard as the desktop's CLIPBOARD selection (not the primary selection), through
// QClipboard. Needs a QGuiApplication. An X11 clipboard holds no data: a paste asks the owner for
// it, so the text set here stays unread until another client has fetched it from us.
class ClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT

public:
    explicit ClipboardPasteboard(QObject* parent = nullptr);

    PasteboardContents contents() const override;
    void setContents(const PasteboardContents& contents) override;
    void setString(const QString& text) override;
    quint64 changeCount() const override;
    bool isUnread() const override;

private:
    quint64 m_changeCount = 0;
    // Set by the data of our latest setString when another client first reads it.
    std::shared_ptr<bool> m_stringRead;
};

#pragma once

#include "Platform/Pasteboard.h"

#include <QObject>

// The pasteboard as the desktop's CLIPBOARD selection (not the primary selection), through
// QClipboard. Needs a QGuiApplication.
class ClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT

public:
    explicit ClipboardPasteboard(QObject* parent = nullptr);

    PasteboardContents contents() const override;
    void setContents(const PasteboardContents& contents) override;
    void setString(const QString& text) override;
    quint64 changeCount() const override;

private:
    quint64 m_changeCount = 0;
};

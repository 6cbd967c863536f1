#include "ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ClipboardPasteboard::ClipboardPasteboard(QObject* parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changeCount;
    });
}

PasteboardContents ClipboardPasteboard::contents() const
{
    PasteboardContents contents;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return contents;
    for (const QString& format : mime->formats()) {
        // Qt's own conversions (its image variant) are derived from the real formats beside them.
        if (format.startsWith(QLatin1String("application/x-qt-")))
            continue;
        contents.append({format, mime->data(format)});
    }
    return contents;
}

void ClipboardPasteboard::setContents(const PasteboardContents& contents)
{
    auto* mime = new QMimeData;
    for (const auto& [format, data] : contents)
        mime->setData(format, data);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void ClipboardPasteboard::setString(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

quint64 ClipboardPasteboard::changeCount() const
{
    // Another application taking the clipboard is reported by the changed signal, but only once
    // the event loop runs; ownership tells at once.
    return m_changeCount + (QGuiApplication::clipboard()->ownsClipboard() ? 0 : 1);
}

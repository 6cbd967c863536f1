#include "ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopedValueRollback>

namespace {
// Clipboard data that notes when another client first fetches it. Qt serves other clients'
// requests from this object; our own reads go through contents(), which sets the flag aside.
class ReadNotingMimeData : public QMimeData {
public:
    explicit ReadNotingMimeData(std::shared_ptr<bool> read)
        : m_read(std::move(read))
    {
    }

    static inline bool ownRead = false;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (!ownRead)
            *m_read = true;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<bool> m_read;
};
} // namespace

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
    const QScopedValueRollback ownRead(ReadNotingMimeData::ownRead, true);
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
    m_stringRead.reset();
    auto* mime = new QMimeData;
    for (const auto& [format, data] : contents)
        mime->setData(format, data);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void ClipboardPasteboard::setString(const QString& text)
{
    m_stringRead = std::make_shared<bool>(false);
    auto* mime = new ReadNotingMimeData(m_stringRead);
    mime->setText(text);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

quint64 ClipboardPasteboard::changeCount() const
{
    // Another application taking the clipboard is reported by the changed signal, but only once
    // the event loop runs; ownership tells at once.
    return m_changeCount + (QGuiApplication::clipboard()->ownsClipboard() ? 0 : 1);
}

bool ClipboardPasteboard::isUnread() const
{
    return m_stringRead && !*m_stringRead && QGuiApplication::clipboard()->ownsClipboard();
}

#include "FakePasteboard.h"

void FakePasteboard::setContents(const PasteboardContents& contents)
{
    m_contents = contents;
    m_unread = false;
    ++m_changeCount;
    ++m_writes;
}

void FakePasteboard::setString(const QString& text)
{
    setContents({{QStringLiteral("text/plain"), text.toUtf8()}});
    m_unread = m_tracksReads;
}

QString FakePasteboard::string() const
{
    for (const auto& [type, data] : m_contents) {
        if (type == QLatin1String("text/plain"))
            return QString::fromUtf8(data);
    }
    return {};
}

#include "JsonSalvage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A cursor over the text that knows JSON's lexical structure, not its grammar: enough to find
// where a member ends without trusting anything inside it.
class Scanner {
public:
    explicit Scanner(const QByteArray& text)
        : m_text(text)
    {
        if (m_text.startsWith("\xef\xbb\xbf"))
            m_pos = 3;
    }

    qsizetype pos() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_pos;
    }

    bool take(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    // Moves past one string, object, array or bare literal; false where the text ends first.
    bool skipValue()
    {
        skipSpace();
        if (atEnd())
            return false;
        const char first = peek();
        if (first == '"')
            return skipString();
        if (first == '{' || first == '[') {
            int depth = 0;
            while (!atEnd()) {
                const char c = peek();
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_pos;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const qsizetype start = m_pos;
        while (!atEnd() && !QByteArrayView(",}] \t\r\n").contains(peek()))
            ++m_pos;
        return m_pos > start;
    }

    bool skipString()
    {
        if (peek() != '"')
            return false;
        ++m_pos;
        while (!atEnd()) {
            const char c = peek();
            if (c == '\\') {
                m_pos += 2;
                continue;
            }
            ++m_pos;
            if (c == '"')
                return true;
        }
        return false;
    }

    QByteArray since(qsizetype start) const { return m_text.mid(start, m_pos - start); }

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

// The document that the text wrapped in the brackets makes, or none.
std::optional<QJsonDocument> parseWrapped(char open, const QByteArray& piece, char close)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(open + piece + close, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace

QList<std::pair<QString, QJsonValue>> JsonSalvage::objectMembers(const QByteArray& json)
{
    QList<std::pair<QString, QJsonValue>> members;
    Scanner scanner(json);
    if (!scanner.take('{'))
        return members;
    for (;;) {
        scanner.skipSpace();
        const qsizetype start = scanner.pos();
        if (!scanner.skipString() || !scanner.take(':') || !scanner.skipValue())
            break;
        if (const auto document = parseWrapped('{', scanner.since(start), '}')) {
            const QJsonObject object = document->object();
            if (object.size() == 1)
                members.append({object.begin().key(), object.begin().value()});
        }
        if (!scanner.take(','))
            break;
    }
    return members;
}

QList<QJsonValue> JsonSalvage::arrayElements(const QByteArray& json)
{
    QList<QJsonValue> elements;
    Scanner scanner(json);
    if (!scanner.take('['))
        return elements;
    for (;;) {
        scanner.skipSpace();
        const qsizetype start = scanner.pos();
        if (!scanner.skipValue())
            break;
        if (const auto document = parseWrapped('[', scanner.since(start), ']')) {
            const QJsonArray array = document->array();
            if (array.size() == 1)
                elements.append(array.first());
        }
        if (!scanner.take(','))
            break;
    }
    return elements;
}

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
    void seek(qsizetype pos) { m_pos = pos; }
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

// Splits the members (or elements) off one by one, handing each piece to `take`; `skipMember`
// moves past one piece. Where the structure breaks, goes on at the next `resumeAt`, if any.
template <typename SkipMember, typename Take>
void split(const QByteArray& json, char open, char close, const QByteArray& resumeAt, SkipMember skipMember,
           Take take)
{
    Scanner scanner(json);
    if (!scanner.take(open))
        return;
    for (;;) {
        scanner.skipSpace();
        const qsizetype start = scanner.pos();
        if (scanner.atEnd() || scanner.peek() == close)
            return;
        if (skipMember(scanner)) {
            take(scanner.since(start));
            if (scanner.take(','))
                continue;
            scanner.skipSpace();
            if (scanner.peek() == close)
                return;
        }
        const qsizetype next = resumeAt.isEmpty() ? -1 : json.indexOf(resumeAt, start + 1);
        if (next < 0)
            return;
        scanner.seek(next);
    }
}

} // namespace

QList<std::pair<QString, QJsonValue>> JsonSalvage::objectMembers(const QByteArray& json, const QByteArray& resumeAt)
{
    QList<std::pair<QString, QJsonValue>> members;
    split(
        json, '{', '}', resumeAt,
        [](Scanner& scanner) { return scanner.skipString() && scanner.take(':') && scanner.skipValue(); },
        [&](const QByteArray& piece) {
            if (const auto document = parseWrapped('{', piece, '}')) {
                const QJsonObject object = document->object();
                if (object.size() == 1)
                    members.append({object.begin().key(), object.begin().value()});
            }
        });
    return members;
}

QList<QJsonValue> JsonSalvage::arrayElements(const QByteArray& json, const QByteArray& resumeAt)
{
    QList<QJsonValue> elements;
    split(
        json, '[', ']', resumeAt, [](Scanner& scanner) { return scanner.skipValue(); },
        [&](const QByteArray& piece) {
            if (const auto document = parseWrapped('[', piece, ']')) {
                const QJsonArray array = document->array();
                if (array.size() == 1)
                    elements.append(array.first());
            }
        });
    return elements;
}

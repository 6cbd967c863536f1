#include "TranscriptionHistoryItem.h"

#include "Support/JsonSalvage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Seconds from the Unix epoch to 1 January 2001 00:00:00 UTC, where stored timestamps count from.
constexpr double referenceDateOffset = 978307200.0;

const QString idKey = QStringLiteral("id");
const QString textKey = QStringLiteral("text");
const QString timestampKey = QStringLiteral("timestamp");

// Only the 8-4-4-4-12 form is an id; braces, missing hyphens and other lengths are not.
std::optional<QUuid> parseCanonicalUuid(const QString& text)
{
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace

TranscriptionHistoryItem::TranscriptionHistoryItem(const QString& text, const QDateTime& timestamp)
    : TranscriptionHistoryItem(QUuid::createUuid(), text,
                               double(timestamp.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset)
{
}

TranscriptionHistoryItem::TranscriptionHistoryItem(const QUuid& id, const QString& text, double referenceTimestamp)
    : m_id(id)
    , m_text(text)
    , m_referenceTimestamp(referenceTimestamp)
{
}

QString TranscriptionHistoryItem::idString() const
{
    return m_id.toString(QUuid::WithoutBraces).toUpper();
}

QDateTime TranscriptionHistoryItem::timestamp() const
{
    return QDateTime::fromMSecsSinceEpoch(qRound64((m_referenceTimestamp + referenceDateOffset) * 1000.0),
                                          Qt::UTC);
}

QString TranscriptionHistoryItem::formattedTime() const
{
    return QLocale::system().toString(timestamp().toLocalTime().time(), QLocale::ShortFormat);
}

QByteArray TranscriptionHistoryItem::encodeList(const QList<TranscriptionHistoryItem>& items)
{
    QJsonArray array;
    for (const TranscriptionHistoryItem& item : items) {
        array.append(QJsonObject{
            {idKey, item.idString()},
            {textKey, item.m_text},
            {timestampKey, item.m_referenceTimestamp},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<TranscriptionHistoryItem> TranscriptionHistoryItem::decode(const QJsonValue& element)
{
    const QJsonObject object = element.toObject();
    const QJsonValue id = object.value(idKey);
    const QJsonValue text = object.value(textKey);
    const QJsonValue timestamp = object.value(timestampKey);
    if (!element.isObject() || !id.isString() || !text.isString() || !timestamp.isDouble())
        return std::nullopt;
    const auto uuid = parseCanonicalUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    return TranscriptionHistoryItem(*uuid, text.toString(), timestamp.toDouble());
}

std::optional<QList<TranscriptionHistoryItem>> TranscriptionHistoryItem::decodeList(const QByteArray& json, bool* whole)
{
    if (whole)
        *whole = false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QList<QJsonValue> elements;
    if (error.error == QJsonParseError::NoError) {
        if (!document.isArray())
            return std::nullopt;
        const QJsonArray array = document.array();
        elements = QList<QJsonValue>(array.begin(), array.end());
    } else {
        // One damaged entry (bytes that are not UTF-8, a cut) costs that entry, not the list.
        // Entries as encodeList() writes them start with their id (the members are sorted).
        const QByteArray entryStart = QByteArrayLiteral("{\"id\":");
        if (json.trimmed().startsWith('[') || json.startsWith("\xef\xbb\xbf[")) {
            elements = JsonSalvage::arrayElements(json, entryStart);
        } else {
            // The list's own opening is what was damaged: the entries from the first whole one on.
            const qsizetype first = json.indexOf(entryStart);
            if (first < 0)
                return std::nullopt;
            elements = JsonSalvage::arrayElements('[' + json.mid(first), entryStart);
        }
    }

    QList<TranscriptionHistoryItem> items;
    for (const QJsonValue& element : elements) {
        if (auto item = decode(element))
            items.append(*item);
    }
    if (whole)
        *whole = error.error == QJsonParseError::NoError && items.size() == elements.size();
    return items;
}

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One kept transcript: an immutable value identified by its id.
//
// A list of items is stored as compact UTF-8 JSON, newest first:
//   [{"id":"<UUID, upper case>","text":"...","timestamp":<seconds since 2001-01-01 00:00:00 UTC>}, ...]
class TranscriptionHistoryItem {
    Q_GADGET
    Q_PROPERTY(QString id READ idString CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QDateTime timestamp READ timestamp CONSTANT)
    Q_PROPERTY(QString formattedTime READ formattedTime CONSTANT)

public:
    // A new item with a fresh random id.
    explicit TranscriptionHistoryItem(const QString& text,
                                      const QDateTime& timestamp = QDateTime::currentDateTimeUtc());

    QUuid id() const { return m_id; }
    // The canonical 36-character form, upper case.
    QString idString() const;
    QString text() const { return m_text; }
    QDateTime timestamp() const;
    // Seconds since 1 January 2001 00:00:00 UTC, as stored.
    double referenceTimestamp() const { return m_referenceTimestamp; }
    // The time of day in the locale's short time format, without a date.
    QString formattedTime() const;

    static QByteArray encodeList(const QList<TranscriptionHistoryItem>& items);
    // The well-formed items of a stored list, in its order: an entry that lacks a member, holds
    // one of the wrong kind or is damaged in the text is left out, and so is whatever follows
    // where the text is cut short. None when the data is no list at all. `whole` tells whether
    // every entry of a well-formed list was read.
    static std::optional<QList<TranscriptionHistoryItem>> decodeList(const QByteArray& json, bool* whole = nullptr);

private:
    static std::optional<TranscriptionHistoryItem> decode(const QJsonValue& element);
    TranscriptionHistoryItem(const QUuid& id, const QString& text, double referenceTimestamp);

    QUuid m_id;
    QString m_text;
    double m_referenceTimestamp = 0;
};


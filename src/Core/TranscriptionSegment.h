#pragma once

#include <QMetaType>
#include <QString>

// One result of a streaming pass: the words confirmed so far and the tentative tail after them.
// An immutable value.
class TranscriptionSegment {
public:
    TranscriptionSegment() = default;
    TranscriptionSegment(QString text, QString uncommitted, double startTime, double endTime, bool isPartial);

    // Every word confirmed since streaming started, joined with single blanks.
    const QString& text() const { return m_text; }
    // The current hypothesis's words after the confirmed ones, joined with single blanks.
    const QString& uncommitted() const { return m_uncommitted; }
    // Seconds of audio cut from the front of the window so far: where the window begins.
    double startTime() const { return m_startTime; }
    // startTime plus the window's length in seconds.
    double endTime() const { return m_endTime; }
    // True when the uncommitted tail holds at least one word.
    bool isPartial() const { return m_isPartial; }

    friend bool operator==(const TranscriptionSegment&, const TranscriptionSegment&) = default;

private:
    QString m_text;
    QString m_uncommitted;
    double m_startTime = 0;
    double m_endTime = 0;
    bool m_isPartial = false;
};

Q_DECLARE_METATYPE(TranscriptionSegment)

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The parameter block of one recognizer run: the fields the engine sets on top of the
// recognizer's greedy defaults. Every other field keeps the recognizer's default.
struct RecognizerParameters {
    int threadCount = 1;
    int offsetMs = 0;
    bool translate = false;
    bool noContext = true;
    bool singleSegment = false;
    bool printSpecial = false;
    bool printProgress = false;
    bool printRealtime = false;
    bool printTimestamps = false;
    QByteArray language;                     // UTF-8 language code, "auto" to detect
    std::optional<QByteArray> initialPrompt; // UTF-8; absent leaves the recognizer's default

    // One pass over a whole recording: no text of an earlier run carries over, and the
    // dictionary words, joined with ", ", prompt the recognizer.
    static RecognizerParameters batch(int threadCount, const QString& language, const QStringList& dictionary);

    // One pass over the streaming window, prompted with streamingPrompt().
    static RecognizerParameters streaming(int threadCount, const QString& language, const QString& prompt);

    // The confirmed words, then the dictionary words: "<confirmed words>. <word>, <word>";
    // either part alone when the other is empty.
    static QString streamingPrompt(const QStringList& confirmedWords, const QStringList& dictionary);
};

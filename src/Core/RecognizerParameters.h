#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "RecognizerInterruption.h"

#include <optional>

// The parameter block of one recognizer run: the fields the engine sets on top of the
// recognizer's greedy defaults. Every other field keeps the recognizer's default.
struct RecognizerParameters {
    // The longest dictionary entry that prompts the recognizer. No real word is longer, and the
    // recognizer's tokenizer recurses once per letter of a word: a very long one overflows its stack.
    static constexpr qsizetype maximumWordLength = 100;
    // The longest dictionary prompt, in characters: about what the prompt half of the model's text
    // context (224 tokens) holds; the recognizer drops whatever it cannot hold anyway.
    static constexpr qsizetype maximumDictionaryLength = 800;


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
    RecognizerInterruption interruption;     // none: the run goes to its end

    // The dictionary words joined with ", ", in their order: entries longer than maximumWordLength
    // are left out, and the words that would take the whole past maximumDictionaryLength too.
    static QString dictionaryPrompt(const QStringList& dictionary);

    // One pass over a whole recording: no text of an earlier run carries over, and the
    // dictionary prompt prompts the recognizer.
    static RecognizerParameters batch(int threadCount, const QString& language, const QStringList& dictionary);

    // One pass over the streaming window, prompted with streamingPrompt(), that ends early when
    // the interruption is requested.
    static RecognizerParameters streaming(int threadCount, const QString& language, const QString& prompt,
                                          RecognizerInterruption interruption = {});

    // The confirmed words, then the dictionary prompt: "<confirmed words>. <word>, <word>";
    // either part alone when the other is empty.
    static QString streamingPrompt(const QStringList& confirmedWords, const QStringList& dictionary);
};

#pragma once

#include "TranscriptionSegment.h"
#include "WhisperContextError.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class ProcessInfo;
class Recognizer;
class SerialExecutor;

// The transcription engine: owns one loaded speech model and turns 16 kHz mono float samples into
// text, in one batch or as a stream of confirmed words.
//
// Every operation runs on the engine's own worker thread, one at a time in the order called, and
// reports through the returned future; continuations attached with .then(contextObject, ...) run in
// that object's thread. Failures arrive as WhisperContextError (QFuture::onFailed). The only
// interleaving: while a streaming pass waits for the main thread to take its segment, operations
// called meanwhile (more audio, stopStreaming, transcribe) run. Two things reach ahead of the
// queue: a stop or an unload ends the streaming pass under way at once, and a pass takes in the
// audio handed over while its recognizer ran.
//
// Held by std::shared_ptr; pending operations keep the engine alive until they finish. The model is
// freed with the last reference.
class WhisperContext : public std::enable_shared_from_this<WhisperContext> {
public:
    using SegmentCallback = std::function<void(const TranscriptionSegment&)>;

    static constexpr int sampleRate = 16000;
    static constexpr double chunkDurationSeconds = 1.5;
    // New samples that start a streaming pass (1.5 s).
    static constexpr qsizetype chunkSize = 24000;
    // The longest streaming window (15 s).
    static constexpr qsizetype maxWindowSamples = 240000;

    // An engine over whisper.cpp and this machine.
    static std::shared_ptr<WhisperContext> create();
    // An engine over the given recognizer and process facts (tests).
    static std::shared_ptr<WhisperContext> create(std::unique_ptr<Recognizer> recognizer,
                                                  std::unique_ptr<ProcessInfo> processInfo);
    ~WhisperContext();

    WhisperContext(const WhisperContext&) = delete;
    WhisperContext& operator=(const WhisperContext&) = delete;

    // Opens the ggml model at path, unloading the current one first. Fails with modelNotFound
    // (nothing changes) or modelLoadFailed (the engine is left empty).
    QFuture<void> loadModel(const QString& path);
    // Frees the model and ends streaming, the pass under way at once; logs the call stack.
    QFuture<void> unloadModel();
    QFuture<bool> isModelLoaded();

    // The language code for the next transcriptions ("auto" detects).
    QFuture<void> setLanguage(const QString& language);
    // Words that prompt the recognizer in the next transcriptions.
    QFuture<void> setCustomDictionary(const QStringList& words);

    // One pass over a whole recording. Never fails: the empty string on every failure.
    QFuture<QString> transcribe(const QList<float>& samples);

    // Starts a streaming run; each pass hands its segment to callback on the main thread (the
    // QCoreApplication's thread; without an application object, on the engine's worker).
    QFuture<void> startStreaming(SegmentCallback callback);
    // Appends audio; finishes after the pass it started, if any, has delivered its segment.
    QFuture<void> addAudioSamples(const QList<float>& samples);
    // Ends the run without a final pass: the pass under way ends at once and delivers nothing, and
    // audio still queued starts no pass.
    QFuture<void> stopStreaming();

    // Decoder threads for this machine: two processors stay free, 1 to 8 threads.
    static int cpuCount();
    static int cpuCount(int processorCount);

private:
    WhisperContext(std::unique_ptr<Recognizer> recognizer, std::unique_ptr<ProcessInfo> processInfo);

    template <typename Work>
    auto schedule(Work work) -> QFuture<decltype(work())>;

    void loadModelNow(const QString& path);
    void unloadModelNow();
    QString transcribeNow(const QList<float>& samples);
    void processCurrentBuffer(const std::shared_ptr<QPromise<void>>& done, quint64 run);
    void takeArrivedAudio(quint64 run, quint64 upTo);
    void finishPass(const std::shared_ptr<QPromise<void>>& done);

    std::unique_ptr<Recognizer> m_recognizer; // the model and its decoding state
    std::unique_ptr<ProcessInfo> m_processInfo;
    bool m_isModelLoaded = false;
    QList<float> m_audioBuffer;
    qsizetype m_lastProcessedSamples = 0;
    SegmentCallback m_transcriptionCallback;
    bool m_isStreaming = false;
    // Counts the stops and unloads as they are called, ahead of the queue: audio added before one
    // starts no pass once it has been asked for, and the pass under way gives up.
    std::atomic<quint64> m_streamingEnds = 0;
    // Audio handed over and not yet in the window, oldest first: each chunk is taken in by its own
    // operation, or before that by the pass whose recognizer ran while it arrived.
    struct ArrivedAudio {
        quint64 arrival; // counts the chunks handed over
        quint64 run;     // m_streamingEnds when it was handed over
        QList<float> samples;
    };
    std::mutex m_arrivedMutex;
    std::deque<ArrivedAudio> m_arrived;
    quint64 m_arrivals = 0;
    QString m_language = QStringLiteral("en");
    QStringList m_customDictionary;
    QStringList m_previousWords;
    qsizetype m_previousConfirmedWords = 0; // its leading words that stand for confirmed ones
    bool m_previousWordsPlaced = true;      // false: it may be another hearing of confirmed words
    QStringList m_confirmedWords;
    // For each confirmed word, where the window ended at the pass that confirmed it: its audio
    // ended before that.
    QList<double> m_confirmationEnds;
    double m_bufferTimeOffset = 0;
    std::unique_ptr<SerialExecutor> m_executor; // last: it goes first
};

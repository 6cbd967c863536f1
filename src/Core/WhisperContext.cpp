#include "WhisperContext.h"

#include "Platform/Platform.h"
#include "Platform/ProcessInfo.h"
#include "Recognizer.h"
#include "RecognizerParameters.h"
#include "SerialExecutor.h"
#include "Support/Characters.h"
#include "Support/Log.h"
#include "WhisperRecognizer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <vector>

namespace {
bool isWordSeparator(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The words of a hypothesis: each segment trimmed, then split at blanks, tabs and the other
// space separators (a line break inside a segment stays inside its word).
QStringList hypothesisWords(const QStringList& segmentTexts)
{
    QStringList words;
    for (const QString& segment : segmentTexts) {
        const QString text = segment.trimmed();
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !isWordSeparator(text.at(i)))
                continue;
            if (i > start)
                words.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

// Words compared for alignment: letter case and the punctuation around a word do not count.
QString alignmentForm(const QString& word)
{
    qsizetype first = 0;
    qsizetype last = word.size();
    while (first < last && word.at(first).isPunct())
        ++first;
    while (last > first && word.at(last - 1).isPunct())
        --last;
    return (first < last ? word.mid(first, last - first) : word).toLower();
}

// Where a hypothesis over a window that has slid stands against what the stream holds.
struct SlidAgreement {
    qsizetype confirmedEnd = 0; // the hypothesis words before this index are confirmed ones (or older)
    QStringList newlyConfirmed; // the hypothesis words right after those that the previous one agrees with
    bool pairsWithConfirmed = false;
};

// Sets the new hypothesis against the reference: the last confirmed words, then the previous
// hypothesis's words after its confirmed ones (its tail). The two are aligned as a whole: a pair
// of equal words gains 1; a pair that differs, or a word left out inside the alignment, costs 1.
// The alignment may start anywhere in the reference (older words have left the window) and stop
// anywhere on both sides (new audio, unsettled words), though not for free before the last
// confirmed word. A run of repeated words is therefore placed by the words around it, not by its
// first copy that fits.
//
// The hypothesis words paired with confirmed words were heard before. From the word after the
// last of them, the words that pair with the tail in order from its first word, and equal it
// apart from letter case, are newly confirmed. When the hypothesis holds no confirmed word and
// mayResume is set (their audio has surely left the window), the agreement may start further on:
// the tail's words that the window no longer holds are passed over.
SlidAgreement agreeAfterSlide(const QStringList& words, const QStringList& confirmedTail,
                              const QStringList& previousTail, bool mayResume)
{
    const QStringList reference = confirmedTail + previousTail;
    const qsizetype boundary = confirmedTail.size();
    const qsizetype m = words.size();
    const qsizetype n = reference.size();
    QStringList hypothesisForms;
    QStringList referenceForms;
    for (const QString& word : words)
        hypothesisForms << alignmentForm(word);
    for (const QString& word : reference)
        referenceForms << alignmentForm(word);

    // score[i][j]: the best alignment of the first i hypothesis words ending at reference word j.
    const auto at = [n](qsizetype i, qsizetype j) { return i * (n + 1) + j; };
    std::vector<int> score(size_t((m + 1) * (n + 1)), 0);
    for (qsizetype i = 1; i <= m; ++i) {
        score[at(i, 0)] = -int(i);
        for (qsizetype j = 1; j <= n; ++j) {
            const int pair = hypothesisForms[i - 1] == referenceForms[j - 1] ? 1 : -1;
            score[at(i, j)] = std::max({score[at(i - 1, j - 1)] + pair, score[at(i - 1, j)] - 1,
                                        score[at(i, j - 1)] - 1});
        }
    }
    // The alignment may stop anywhere: what follows on either side is left unpaired. Only among
    // the confirmed words this costs, 1 for each one after the stop: a window that holds a
    // confirmed word holds all that were said after it, so a hypothesis that pairs a word with an
    // older confirmed one and then hears none of the later ones is rather saying it anew. Of equal
    // scores the one that pairs more of the hypothesis wins, so that a word heard differently does
    // not cut the alignment short when the words after it pair again; then the one that reaches
    // further into the tail, since the new window still hears what the previous one heard last.
    qsizetype endI = 0;
    qsizetype endJ = 0;
    int best = 0;
    for (qsizetype i = 1; i <= m; ++i) {
        for (qsizetype j = 1; j <= n; ++j) {
            const int total = score[at(i, j)] - int(std::max<qsizetype>(boundary - j, 0));
            if (total > best || (best > 0 && total == best)) {
                best = total;
                endI = i;
                endJ = j;
            }
        }
    }

    // The reference word each hypothesis word is paired with, or -1.
    std::vector<qsizetype> partner(size_t(m), -1);
    for (qsizetype i = endI, j = endJ; i > 0;) {
        const int here = score[at(i, j)];
        if (j > 0 && here == score[at(i - 1, j - 1)] + (hypothesisForms[i - 1] == referenceForms[j - 1] ? 1 : -1)) {
            partner[size_t(i - 1)] = j - 1;
            --i;
            --j;
        } else if (here == score[at(i - 1, j)] - 1) {
            --i;
        } else {
            --j;
        }
    }

    SlidAgreement agreement;
    for (qsizetype i = 0; i < m; ++i) {
        if (partner[size_t(i)] >= 0 && partner[size_t(i)] < boundary)
            agreement.confirmedEnd = i + 1;
    }
    agreement.pairsWithConfirmed = agreement.confirmedEnd > 0;
    qsizetype i = agreement.confirmedEnd;
    qsizetype expected = boundary;
    if (agreement.confirmedEnd == 0 && mayResume) {
        while (i < m && partner[size_t(i)] < 0)
            ++i;
        if (i < m)
            expected = partner[size_t(i)];
    }
    const qsizetype start = i;
    while (i < m && partner[size_t(i)] == expected && words[i].toLower() == reference[expected].toLower()) {
        agreement.newlyConfirmed << words[i];
        ++i;
        ++expected;
    }
    if (!agreement.newlyConfirmed.isEmpty())
        agreement.confirmedEnd = start;
    return agreement;
}
} // namespace

std::shared_ptr<WhisperContext> WhisperContext::create()
{
    return create(std::make_unique<WhisperRecognizer>(), std::unique_ptr<ProcessInfo>(createProcessInfo()));
}

std::shared_ptr<WhisperContext> WhisperContext::create(std::unique_ptr<Recognizer> recognizer,
                                                       std::unique_ptr<ProcessInfo> processInfo)
{
    return std::shared_ptr<WhisperContext>(new WhisperContext(std::move(recognizer), std::move(processInfo)));
}

WhisperContext::WhisperContext(std::unique_ptr<Recognizer> recognizer, std::unique_ptr<ProcessInfo> processInfo)
    : m_recognizer(std::move(recognizer)),
      m_processInfo(std::move(processInfo)),
      m_executor(std::make_unique<SerialExecutor>())
{
}

WhisperContext::~WhisperContext()
{
    m_recognizer->unload();
}

int WhisperContext::cpuCount()
{
    const std::unique_ptr<ProcessInfo> processInfo(createProcessInfo());
    return cpuCount(processInfo->processorCount());
}

int WhisperContext::cpuCount(int processorCount)
{
    return std::min(std::max(processorCount - 2, 1), 8);
}

template <typename Work>
auto WhisperContext::schedule(Work work) -> QFuture<decltype(work())>
{
    using Result = decltype(work());
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    m_executor->enqueue([self = shared_from_this(), promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            // whisper.cpp throws standard exceptions of its own (std::out_of_range, std::bad_alloc):
            // they fail this operation, never the process.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

QFuture<void> WhisperContext::loadModel(const QString& path)
{
    return schedule([this, path] { loadModelNow(path); });
}

QFuture<void> WhisperContext::unloadModel()
{
    ++m_streamingEnds;
    return schedule([this] { unloadModelNow(); });
}

QFuture<bool> WhisperContext::isModelLoaded()
{
    return schedule([this] { return m_isModelLoaded; });
}

QFuture<void> WhisperContext::setLanguage(const QString& language)
{
    return schedule([this, language] {
        m_language = language;
        logLine(QStringLiteral("[WhisperContext] Language set to: ") + language);
    });
}

QFuture<void> WhisperContext::setCustomDictionary(const QStringList& words)
{
    return schedule([this, words] {
        m_customDictionary = words;
        logLine(QStringLiteral("[WhisperContext] Custom dictionary set with %1 words").arg(words.size()));
    });
}

QFuture<QString> WhisperContext::transcribe(const QList<float>& samples)
{
    return schedule([this, samples] { return transcribeNow(samples); });
}

QFuture<void> WhisperContext::startStreaming(SegmentCallback callback)
{
    return schedule([this, callback = std::move(callback)] {
        m_transcriptionCallback = callback;
        m_audioBuffer.clear();
        m_lastProcessedSamples = 0;
        m_isStreaming = true;
        m_previousWords.clear();
        m_previousConfirmedWords = 0;
        m_previousWordsPlaced = true;
        m_confirmedWords.clear();
        m_confirmationEnds.clear();
        m_bufferTimeOffset = 0;
        logLine(QStringLiteral("[WhisperContext] Streaming started with LocalAgreement"));
    });
}

QFuture<void> WhisperContext::addAudioSamples(const QList<float>& samples)
{
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> future = done->future();
    done->start();
    const quint64 run = m_streamingEnds;
    quint64 arrival = 0;
    {
        const std::lock_guard lock(m_arrivedMutex);
        arrival = m_arrivals++;
        m_arrived.push_back({arrival, run, samples});
    }
    m_executor->enqueue([self = shared_from_this(), done, run, arrival] {
        self->takeArrivedAudio(run, arrival);
        if (!self->m_isStreaming || run != self->m_streamingEnds
            || self->m_audioBuffer.size() - self->m_lastProcessedSamples < chunkSize) {
            done->finish();
            return;
        }
        try {
            self->processCurrentBuffer(done, run);
        } catch (...) {
            // As a failed recognizer run: the words stay as they were and the next chunk tries again.
            done->setException(std::current_exception());
            done->finish();
        }
    });
    return future;
}

QFuture<void> WhisperContext::stopStreaming()
{
    ++m_streamingEnds;
    return schedule([this] {
        logLine(QStringLiteral("[WhisperContext] Streaming stopped"));
        m_isStreaming = false;
        m_transcriptionCallback = nullptr;
        m_audioBuffer.clear();
        m_lastProcessedSamples = 0;
        m_previousWords.clear();
        m_previousConfirmedWords = 0;
        m_previousWordsPlaced = true;
        m_confirmedWords.clear();
        m_confirmationEnds.clear();
    });
}

// Moves the audio handed over up to the given arrival (and not taken in yet) into the window, in
// the order it came, while the run it belongs to is the one under way; the audio of a run that has
// ended goes. Audio of a run started after this one stays for its own operations.
void WhisperContext::takeArrivedAudio(quint64 run, quint64 upTo)
{
    const bool live = m_isStreaming && run == m_streamingEnds;
    const std::lock_guard lock(m_arrivedMutex);
    while (!m_arrived.empty() && m_arrived.front().arrival <= upTo && m_arrived.front().run <= run) {
        if (live && m_arrived.front().run == run)
            m_audioBuffer.append(m_arrived.front().samples);
        m_arrived.pop_front();
    }
}

void WhisperContext::loadModelNow(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw WhisperContextError(WhisperContextError::Code::modelNotFound);
    if (m_recognizer->hasModel())
        unloadModelNow();
    Recognizer::LoadResult result = Recognizer::LoadResult::outOfMemory;
    try {
        result = m_recognizer->load(path);
    } catch (const std::bad_alloc&) {
        // Reported as the recognizer's own answer would be.
    }
    switch (result) {
    case Recognizer::LoadResult::modelUnreadable:
        logLine(QStringLiteral("[WhisperContext] Couldn't load model at ") + path);
        throw WhisperContextError(WhisperContextError::Code::modelLoadFailed);
    case Recognizer::LoadResult::outOfMemory:
        throw WhisperContextError(WhisperContextError::Code::outOfMemory);
    case Recognizer::LoadResult::loaded:
        break;
    }
    m_isModelLoaded = true;
    logLine(QStringLiteral("[WhisperContext] Model loaded: ") + path);
}

void WhisperContext::unloadModelNow()
{
    m_recognizer->unload();
    m_isStreaming = false;
    m_isModelLoaded = false;
    m_audioBuffer.clear();
    m_lastProcessedSamples = 0;
    logLine(QStringLiteral("[WhisperContext] Model unloaded. Stack trace:"));
    const QStringList frames = m_processInfo->callStackSymbols();
    for (qsizetype i = 0; i < std::min<qsizetype>(frames.size(), 10); ++i)
        logLine(frames.at(i));
}

QString WhisperContext::transcribeNow(const QList<float>& samples)
{
    if (!m_isModelLoaded || !m_recognizer->hasModel()) {
        logLine(QStringLiteral("[WhisperContext] Cannot transcribe: model not loaded"));
        return {};
    }
    if (samples.isEmpty())
        return {};
    logLine(QStringLiteral("[WhisperContext] Transcribing %1 samples in batch...").arg(samples.size()));
    if (samples.size() > std::numeric_limits<int>::max()) {
        logLine(QStringLiteral("[WhisperContext] Batch transcription failed: %1 samples are more than one pass takes")
                    .arg(samples.size()));
        return {};
    }

    const RecognizerParameters parameters = RecognizerParameters::batch(
        cpuCount(m_processInfo->processorCount()), m_language, m_customDictionary);
    const int code = m_recognizer->run(parameters, samples.constData(), int(samples.size()));
    if (code != 0) {
        logLine(QStringLiteral("[WhisperContext] Batch transcription failed with code %1").arg(code));
        return {};
    }
    const QString result = m_recognizer->segmentTexts().join(QString()).trimmed();
    logLine(QStringLiteral("[WhisperContext] Batch transcription complete: '%1...'").arg(leadingCharacters(result, 50)));
    return result;
}

void WhisperContext::processCurrentBuffer(const std::shared_ptr<QPromise<void>>& done, quint64 run)
{
    if (!m_isStreaming || !m_isModelLoaded || !m_recognizer->hasModel() || m_audioBuffer.isEmpty()) {
        done->finish();
        return;
    }
    const int threadCount = cpuCount(m_processInfo->processorCount());

    if (m_audioBuffer.size() > maxWindowSamples) {
        const qsizetype excess = m_audioBuffer.size() - maxWindowSamples;
        m_audioBuffer.remove(0, excess);
        m_bufferTimeOffset += double(excess) / sampleRate;
        m_lastProcessedSamples = std::max<qsizetype>(m_lastProcessedSamples - excess, 0);
    }

    const RecognizerParameters parameters = RecognizerParameters::streaming(
        threadCount, m_language, RecognizerParameters::streamingPrompt(m_confirmedWords, m_customDictionary),
        {&m_streamingEnds, run});
    const int code = m_recognizer->run(parameters, m_audioBuffer.constData(), int(m_audioBuffer.size()));
    if (run != m_streamingEnds) {
        // Stopped or unloaded while the recognizer ran, which then gave up: nobody will see these
        // words, and nothing failed.
        done->finish();
        return;
    }
    if (code != 0) {
        logLine(QStringLiteral("[WhisperContext] Streaming transcription failed with code %1").arg(code));
        done->finish();
        return;
    }
    // Audio that arrives while the main thread takes this pass's segment waits for the next one.
    m_lastProcessedSamples = m_audioBuffer.size();
    const double windowEnd = m_bufferTimeOffset + double(m_audioBuffer.size()) / sampleRate;
    // So does the audio handed over while the recognizer ran, all of it: on a recognizer slower than
    // the step, the next pass starts at once and hears up to here, and the live text trails the
    // speech by about one pass however long the dictation, instead of by a queue that grows.
    takeArrivedAudio(run, std::numeric_limits<quint64>::max());

    const QStringList words = hypothesisWords(m_recognizer->segmentTexts());
    QStringList newlyConfirmed;
    qsizetype confirmedEnd = 0; // the hypothesis words before this index are confirmed ones
    bool placed = true;         // where the hypothesis stands against the confirmed words is known
    if (m_bufferTimeOffset == 0) {
        // The window still starts with the recording: words on which this hypothesis and the
        // previous one agree, from the first word on, are confirmed; positions already confirmed
        // stay as they were.
        const qsizetype common = std::min(words.size(), m_previousWords.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (words.at(i).toLower() != m_previousWords.at(i).toLower())
                break;
            if (i >= m_confirmedWords.size())
                newlyConfirmed.append(words.at(i));
        }
        confirmedEnd = std::min(words.size(), m_confirmedWords.size() + newlyConfirmed.size());
    } else {
        // The window has slid, so its words no longer line up with the confirmed ones by position:
        // only the confirmed words whose audio may still be in it take part, at most as many as
        // the hypothesis has words, and a few more for words it ran together. A confirmed word's
        // audio ended by the end of the window that confirmed it; once the window starts after
        // that, the word cannot be heard again, and a word said after a long pause that equals it
        // is new text.
        qsizetype confirmedInWindow = 0;
        while (confirmedInWindow < m_confirmationEnds.size()
               && m_confirmationEnds.at(m_confirmationEnds.size() - 1 - confirmedInWindow) > m_bufferTimeOffset)
            ++confirmedInWindow;
        const qsizetype confirmedInReach = std::min(confirmedInWindow, words.size() + 4);
        const bool confirmedAudioGone = confirmedInWindow == 0;
        const SlidAgreement agreement = agreeAfterSlide(
            words, m_confirmedWords.mid(m_confirmedWords.size() - confirmedInReach),
            m_previousWordsPlaced ? m_previousWords.mid(m_previousConfirmedWords) : QStringList(),
            confirmedAudioGone);
        newlyConfirmed = agreement.newlyConfirmed;
        confirmedEnd = agreement.confirmedEnd + newlyConfirmed.size();
        // A hypothesis that pairs with no confirmed word while some may still be in the window may
        // be another hearing of them: the next one does not agree with it.
        placed = agreement.pairsWithConfirmed || !newlyConfirmed.isEmpty() || confirmedAudioGone
            || m_confirmedWords.isEmpty();
    }
    m_confirmedWords.append(newlyConfirmed);
    m_previousWords = words;
    m_previousConfirmedWords = confirmedEnd;
    m_previousWordsPlaced = placed;
    for (qsizetype i = 0; i < newlyConfirmed.size(); ++i)
        m_confirmationEnds.append(windowEnd);
    const QStringList uncommittedWords = words.mid(confirmedEnd);

    const QString confirmedText = m_confirmedWords.join(QLatin1Char(' '));
    const QString uncommittedText = uncommittedWords.join(QLatin1Char(' '));
    if (!confirmedText.isEmpty() || !uncommittedText.isEmpty()) {
        logLine(QStringLiteral("[WhisperContext] Streaming: confirmed='%1...' uncommitted='%2...'")
                    .arg(leadingCharacters(confirmedText, 30), leadingCharacters(uncommittedText, 20)));
    }
    const TranscriptionSegment segment(confirmedText, uncommittedText, m_bufferTimeOffset, windowEnd,
                                       !uncommittedWords.isEmpty());

    const SegmentCallback callback = m_transcriptionCallback;
    QObject* mainThread = QCoreApplication::instance();
    if (!callback || !mainThread) {
        if (callback)
            callback(segment);
        finishPass(done);
        return;
    }
    // The engine is free while the main thread takes the segment; the pass resumes after it.
    QMetaObject::invokeMethod(
        mainThread,
        [self = shared_from_this(), callback, segment, done] {
            callback(segment);
            self->m_executor->enqueue([self, done] { self->finishPass(done); });
        },
        Qt::QueuedConnection);
}

void WhisperContext::finishPass(const std::shared_ptr<QPromise<void>>& done)
{
    done->finish();
}

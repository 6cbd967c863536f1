#include "WhisperContext.h"

#include "Characters.h"
#include "Log.h"
#include "Platform/Platform.h"
#include "Platform/ProcessInfo.h"
#include "Recognizer.h"
#include "RecognizerParameters.h"
#include "SerialExecutor.h"
#include "WhisperRecognizer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <limits>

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
        m_confirmedWords.clear();
        m_bufferTimeOffset = 0;
        logLine(QStringLiteral("[WhisperContext] Streaming started with LocalAgreement"));
    });
}

QFuture<void> WhisperContext::addAudioSamples(const QList<float>& samples)
{
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> future = done->future();
    done->start();
    m_executor->enqueue([self = shared_from_this(), samples, done, stops = m_streamingStops.load()] {
        if (!self->m_isStreaming || stops != self->m_streamingStops) {
            done->finish();
            return;
        }
        self->m_audioBuffer.append(samples);
        if (self->m_audioBuffer.size() - self->m_lastProcessedSamples < chunkSize) {
            done->finish();
            return;
        }
        try {
            self->processCurrentBuffer(done);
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
    ++m_streamingStops;
    return schedule([this] {
        logLine(QStringLiteral("[WhisperContext] Streaming stopped"));
        m_isStreaming = false;
        m_transcriptionCallback = nullptr;
        m_audioBuffer.clear();
        m_lastProcessedSamples = 0;
        m_previousWords.clear();
        m_confirmedWords.clear();
    });
}

void WhisperContext::loadModelNow(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw WhisperContextError(WhisperContextError::Code::modelNotFound);
    if (m_recognizer->hasModel())
        unloadModelNow();
    switch (m_recognizer->load(path)) {
    case Recognizer::LoadResult::modelUnreadable:
        logLine(QStringLiteral("[WhisperContext] Couldn't load model at ") + path);
        throw WhisperContextError(WhisperContextError::Code::modelLoadFailed);
    case Recognizer::LoadResult::noState:
        throw WhisperContextError(WhisperContextError::Code::modelLoadFailed);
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

void WhisperContext::processCurrentBuffer(const std::shared_ptr<QPromise<void>>& done)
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
        threadCount, m_language, RecognizerParameters::streamingPrompt(m_confirmedWords, m_customDictionary));
    const int code = m_recognizer->run(parameters, m_audioBuffer.constData(), int(m_audioBuffer.size()));
    if (code != 0) {
        logLine(QStringLiteral("[WhisperContext] Streaming transcription failed with code %1").arg(code));
        done->finish();
        return;
    }
    // Audio that arrives while the main thread takes this pass's segment waits for the next one.
    m_lastProcessedSamples = m_audioBuffer.size();

    // Words on which this hypothesis and the previous one agree, from the first word on, are
    // confirmed; positions already confirmed stay as they were.
    const QStringList words = hypothesisWords(m_recognizer->segmentTexts());
    const qsizetype common = std::min(words.size(), m_previousWords.size());
    QStringList newlyConfirmed;
    for (qsizetype i = 0; i < common; ++i) {
        if (words.at(i).toLower() != m_previousWords.at(i).toLower())
            break;
        if (i >= m_confirmedWords.size())
            newlyConfirmed.append(words.at(i));
    }
    m_confirmedWords.append(newlyConfirmed);
    m_previousWords = words;
    const QStringList uncommittedWords = words.mid(m_confirmedWords.size());

    const QString confirmedText = m_confirmedWords.join(QLatin1Char(' '));
    const QString uncommittedText = uncommittedWords.join(QLatin1Char(' '));
    if (!confirmedText.isEmpty() || !uncommittedText.isEmpty()) {
        logLine(QStringLiteral("[WhisperContext] Streaming: confirmed='%1...' uncommitted='%2...'")
                    .arg(leadingCharacters(confirmedText, 30), leadingCharacters(uncommittedText, 20)));
    }
    const TranscriptionSegment segment(confirmedText, uncommittedText, m_bufferTimeOffset,
                                       m_bufferTimeOffset + double(m_audioBuffer.size()) / sampleRate,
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

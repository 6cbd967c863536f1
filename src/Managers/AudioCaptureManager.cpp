#include "AudioCaptureManager.h"

#include "Platform/AudioSource.h"
#include "Platform/DefaultSourceProvider.h"
#include "Platform/MicrophoneAuthorization.h"
#include "Platform/Platform.h"
#include "Support/Log.h"

#include <QLocale>
#include <QMutexLocker>
#include <QPromise>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// A rate as a decimal number with at least one fractional digit: 48000.0, 44100.0, 22050.5.
QString formatRate(double rate)
{
    QString text = QString::number(rate, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

AudioCaptureManager::AudioCaptureManager(QObject* parent)
    : AudioCaptureManager(&createAudioSource, createMicrophoneAuthorization(), createDefaultSourceProvider(), parent)
{
}

AudioCaptureManager::AudioCaptureManager(AudioSourceFactory sourceFactory,
    std::unique_ptr<MicrophoneAuthorization> authorization, std::unique_ptr<DefaultSourceProvider> defaultSource,
    QObject* parent)
    : QObject(parent)
    , m_sourceFactory(std::move(sourceFactory))
    , m_authorization(std::move(authorization))
    , m_defaultSource(std::move(defaultSource))
{
}

AudioCaptureManager::~AudioCaptureManager()
{
    // The tap calls into this object; it must be gone before the members are.
    if (m_audioEngine && m_isRecording) {
        m_audioEngine->removeTap();
        m_audioEngine->stop();
    }
}

void AudioCaptureManager::setupAudioEngineIfNeeded()
{
    if (m_audioEngine || !m_sourceFactory)
        return;
    m_audioEngine = m_sourceFactory();
    if (m_audioEngine)
        readInputFormat();
}

// The sound server's default source when the audio system offers it, else the audio system's default.
void AudioCaptureManager::selectDefaultInput()
{
    QString device;
    if (m_defaultSource) {
        const std::optional<QString> name = m_defaultSource->defaultSourceName();
        if (name && !name->isEmpty() && m_audioEngine->inputDeviceIds().contains(*name))
            device = *name;
    }
    m_audioEngine->selectInput(device);
}

bool AudioCaptureManager::readInputFormat()
{
    const AudioInputFormat format = m_audioEngine->inputFormat();
    if (!format.isUsable())
        return false;
    m_inputSampleRate = format.sampleRate;
    m_resampleRatio = m_inputSampleRate / targetSampleRate;
    return true;
}

std::optional<AudioCaptureFailure> AudioCaptureManager::startRecording(StreamingCallback streamingCallback)
{
    if (m_isRecording)
        return std::nullopt;

    setupAudioEngineIfNeeded();
    if (!m_audioEngine)
        return AudioCaptureError::engineNotInitialized;

    {
        QMutexLocker locker(&m_lock);
        m_audioBuffer.clear();
        m_chunkBuffer.clear();
        m_streamingCallback = std::move(streamingCallback);
    }
    const auto failStopped = [this](AudioCaptureFailure failure) {
        QMutexLocker locker(&m_lock);
        m_streamingCallback = nullptr;
        return failure;
    };

    selectDefaultInput();
    // No input device (or one without a usable format) must not produce a recording.
    if (!readInputFormat())
        return failStopped(AudioCaptureError::engineNotInitialized);

    m_audioEngine->installTap(tapBufferSize, [this](const AudioInputBuffer& buffer) { processAudioBuffer(buffer); });
    if (const std::optional<QString> error = m_audioEngine->start()) {
        m_audioEngine->removeTap();
        return failStopped(AudioCaptureFailure::fromAudioSystem(*error));
    }

    setIsRecording(true);
    m_recordingStartTime = std::chrono::steady_clock::now();
    startDurationTimer();
    logLine(QStringLiteral("[AudioCapture] Started recording at %1Hz, resampling to %2Hz")
                .arg(formatRate(m_inputSampleRate), formatRate(targetSampleRate)));
    return std::nullopt;
}

std::optional<AudioCaptureFailure> AudioCaptureManager::startRecordingWithAsyncStreaming(StreamingCallback onChunk)
{
    return startRecording([this, onChunk = std::move(onChunk)](const QList<float>& chunk) {
        QMetaObject::invokeMethod(this, [onChunk, chunk] { onChunk(chunk); }, Qt::QueuedConnection);
    });
}

QList<float> AudioCaptureManager::stopRecording()
{
    if (!m_isRecording || !m_audioEngine)
        return {};

    m_audioEngine->removeTap();
    m_audioEngine->stop();
    setIsRecording(false);
    stopDurationTimer();

    QList<float> samples;
    {
        QMutexLocker locker(&m_lock);
        m_streamingCallback = nullptr;
        samples = std::exchange(m_audioBuffer, {});
        m_chunkBuffer.clear();
    }
    logLine(QStringLiteral("[AudioCapture] Stopped recording, captured %1 samples").arg(samples.size()));
    return samples;
}

QFuture<bool> AudioCaptureManager::requestPermission()
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> answer = promise->future();
    promise->start();
    if (!m_authorization) {
        promise->addResult(false);
        promise->finish();
        return answer;
    }
    m_authorization->requestAccess([promise](bool granted) {
        promise->addResult(granted);
        promise->finish();
    });
    return answer;
}

bool AudioCaptureManager::hasPermission() const
{
    return m_authorization && m_authorization->isAuthorized();
}

// Audio thread.
void AudioCaptureManager::processAudioBuffer(const AudioInputBuffer& buffer)
{
    if (!buffer.hasFloatData())
        return;

    const qsizetype frames = buffer.frameLength();
    const auto channelCount = float(buffer.channels.size());
    QList<float> mixed(frames);
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (const QList<float>& channel : buffer.channels)
            sum += frame < channel.size() ? channel[frame] : 0.0f;
        mixed[frame] = sum / channelCount;
    }

    const QList<float> resampled = resampleChunk(mixed);
    bool chunkReady = false;
    {
        QMutexLocker locker(&m_lock);
        m_audioBuffer.append(resampled);
        m_chunkBuffer.append(resampled);
        chunkReady = m_chunkBuffer.size() >= chunkSize;
    }
    updateAudioLevel(buffer);
    if (chunkReady)
        sendChunk();
}

// Linear interpolation, each buffer on its own: nothing is carried over from the buffer before.
QList<float> AudioCaptureManager::resampleChunk(const QList<float>& input) const
{
    if (m_resampleRatio == 1.0)
        return input;
    const qsizetype n = input.size();
    const auto outputLength = qsizetype(double(n) / m_resampleRatio);
    if (outputLength < 1)
        return {};
    QList<float> output(outputLength);
    for (qsizetype i = 0; i < outputLength; ++i) {
        const double position = double(i) * m_resampleRatio;
        const auto i0 = qsizetype(position);
        const qsizetype i1 = i0 + 1;
        const auto t = float(position - double(i0));
        if (i1 < n)
            output[i] = input[i0] * (1 - t) + input[i1] * t;
        else if (i0 < n)
            output[i] = input[i0];
        else
            output[i] = 0;
    }
    return output;
}

// Audio thread. The level is measured on the first channel only.
void AudioCaptureManager::updateAudioLevel(const AudioInputBuffer& buffer)
{
    if (!buffer.hasFloatData())
        return;
    const QList<float>& samples = buffer.channels.first();
    float rms = 0;
    if (!samples.isEmpty()) {
        float sumOfSquares = 0;
        for (float sample : samples)
            sumOfSquares += sample * sample;
        rms = std::sqrt(sumOfSquares / float(samples.size()));
    }
    rms = std::max(rms, 1e-10f);
    const float decibels = 20 * std::log10(rms);
    const float level = std::clamp((decibels + 60) / 60, 0.0f, 1.0f);
    QMetaObject::invokeMethod(this, [this, level] { setAudioLevel(level); }, Qt::QueuedConnection);

    if (QRandomGenerator::global()->bounded(51) == 0)
        logLine(QStringLiteral("[AudioCapture] Audio Level: %1 dB").arg(QString::asprintf("%.2f", double(decibels))));
}

// Audio thread.
void AudioCaptureManager::sendChunk()
{
    QList<float> chunk;
    StreamingCallback callback;
    {
        QMutexLocker locker(&m_lock);
        if (m_chunkBuffer.isEmpty())
            return;
        chunk = std::exchange(m_chunkBuffer, {});
        callback = m_streamingCallback;
    }
    if (callback)
        callback(chunk);
}

void AudioCaptureManager::startDurationTimer()
{
    if (!m_durationTimer) {
        m_durationTimer = new QTimer(this);
        m_durationTimer->setInterval(100);
        connect(m_durationTimer, &QTimer::timeout, this, [this] {
            if (!m_recordingStartTime)
                return;
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - *m_recordingStartTime;
            setRecordingDuration(elapsed.count());
        });
    }
    m_durationTimer->start();
}

void AudioCaptureManager::stopDurationTimer()
{
    if (m_durationTimer)
        m_durationTimer->stop();
    setRecordingDuration(0);
}

void AudioCaptureManager::setIsRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged();
}

void AudioCaptureManager::setAudioLevel(float level)
{
    if (m_audioLevel == level)
        return;
    m_audioLevel = level;
    emit audioLevelChanged();
}

void AudioCaptureManager::setRecordingDuration(double seconds)
{
    if (m_recordingDuration == seconds)
        return;
    m_recordingDuration = seconds;
    emit recordingDurationChanged();
}

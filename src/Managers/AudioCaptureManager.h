#pragma once

#include "AudioCaptureFailure.h"
#include "Platform/DefaultSourceProvider.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioSource;
class MicrophoneAuthorization;
class QTimer;
struct AudioInputBuffer;

// Records the default microphone and turns it into the engine's audio format: 32-bit float samples,
// mono, 16 kHz. Returns the whole recording at stop and, when asked to, hands over chunks of at least
// half a second while the recording runs. Publishes a level from 0 to 1 and its elapsed time.
//
// Main-thread object. The audio source's buffers are mixed down, resampled, measured and cut into
// chunks on the source's own thread; the recording and chunk buffers and the chunk callback are
// shared with it under a lock.
//
// The default microphone is the one the desktop's sound settings chose: at every start the sound
// server is asked for its default source, and the audio device with that id is recorded. When no
// server answers, or the audio system does not offer that source, the audio system's own default
// is recorded.
class AudioCaptureManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY recordingDurationChanged)

public:
    using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>()>;
    using StreamingCallback = std::function<void(const QList<float>& chunk)>;

    static constexpr double targetSampleRate = 16000.0;
    static constexpr quint32 targetChannels = 1;
    static constexpr double chunkDurationSeconds = 0.5;
    static constexpr qsizetype chunkSize = qsizetype(targetSampleRate * chunkDurationSeconds);
    // Frames per buffer the audio source delivers.
    static constexpr int tapBufferSize = 4096;

    // Uses the platform's default microphone.
    explicit AudioCaptureManager(QObject* parent = nullptr);
    // The source is created on the first start and kept; a factory that yields none makes every
    // start fail with engineNotInitialized. Without a default-source provider the source's own
    // default input is recorded.
    AudioCaptureManager(AudioSourceFactory sourceFactory, std::unique_ptr<MicrophoneAuthorization> authorization,
        std::unique_ptr<DefaultSourceProvider> defaultSource = nullptr, QObject* parent = nullptr);
    ~AudioCaptureManager() override;

    // Starts a recording; streamingCallback, when given, receives each chunk on the audio thread.
    // While recording this does nothing and keeps the callback it has. On failure the service
    // stays stopped.
    std::optional<AudioCaptureFailure> startRecording(StreamingCallback streamingCallback = {});
    // As startRecording, but onChunk receives each chunk on the main thread, one event-loop turn later.
    std::optional<AudioCaptureFailure> startRecordingWithAsyncStreaming(StreamingCallback onChunk);
    // Ends the recording and returns all its samples; empty when nothing was recording. Samples
    // gathered since the last chunk are part of the result and never reach the chunk callback.
    QList<float> stopRecording();

    // Asks for microphone access; the answer arrives when the platform gives it.
    QFuture<bool> requestPermission();
    // Whether microphone access is granted, asked afresh.
    bool hasPermission() const;

    bool isRecording() const { return m_isRecording; }
    float audioLevel() const { return m_audioLevel; }
    double recordingDuration() const { return m_recordingDuration; }

signals:
    void isRecordingChanged();
    void audioLevelChanged();
    void recordingDurationChanged();

private:
    void setupAudioEngineIfNeeded();
    void selectDefaultInput();
    bool readInputFormat();
    void processAudioBuffer(const AudioInputBuffer& buffer);
    QList<float> resampleChunk(const QList<float>& input) const;
    void updateAudioLevel(const AudioInputBuffer& buffer);
    void sendChunk();
    void startDurationTimer();
    void stopDurationTimer();

    void setIsRecording(bool recording);
    void setAudioLevel(float level);
    void setRecordingDuration(double seconds);

    AudioSourceFactory m_sourceFactory;
    std::unique_ptr<MicrophoneAuthorization> m_authorization;
    std::unique_ptr<DefaultSourceProvider> m_defaultSource;
    std::unique_ptr<AudioSource> m_audioEngine;

    QMutex m_lock; // guards the three members below
    QList<float> m_audioBuffer;
    QList<float> m_chunkBuffer;
    StreamingCallback m_streamingCallback;

    bool m_isRecording = false;
    float m_audioLevel = 0;
    double m_recordingDuration = 0;
    std::optional<std::chrono::steady_clock::time_point> m_recordingStartTime;
    QTimer* m_durationTimer = nullptr;

    // Changed on the main thread only while no tap is installed.
    double m_inputSampleRate = 48000.0;
    double m_resampleRatio = 1.0;
};

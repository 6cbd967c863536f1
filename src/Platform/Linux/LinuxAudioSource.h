#pragma once

#include "Platform/AudioSource.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QThread>

#include <memory>

class QAudioSource;
class QIODevice;

// A microphone through Qt Multimedia: the selected device, else Qt's default. The QAudioSource lives on a thread of its own;
// whatever it delivers is converted to float, split by channel and cut into buffers of exactly the
// tap's frame count, which the tap handler receives on that thread.
class LinuxAudioSource : public AudioSource {
public:
    LinuxAudioSource();
    ~LinuxAudioSource() override;

    QStringList inputDeviceIds() override;
    void selectInput(const QString& deviceId) override;
    AudioInputFormat inputFormat() override;
    void installTap(int frameCount, TapHandler handler) override;
    void removeTap() override;
    std::optional<QString> start() override;
    void stop() override;

private:
    void onWorker(const std::function<void()>& work);
    void stopOnWorker();
    void readAvailable();
    void deliverFullBuffers();

    QThread m_thread;
    std::unique_ptr<QObject> m_threadContext; // lives on m_thread; receives the device's signals

    // Main thread: the selected device's id (empty for Qt's default); the device it names, looked
    // up by inputFormat() and opened by start().
    QByteArray m_selectedId;
    QAudioDevice m_device;
    QAudioFormat m_format;

    // Worker thread only (installTap and removeTap also run there).
    std::unique_ptr<QAudioSource> m_audio;
    QIODevice* m_io = nullptr;
    QAudioFormat m_openedFormat;
    QByteArray m_partialFrame;
    QList<QList<float>> m_pending;
    int m_tapFrameCount = 0;
    TapHandler m_tap;
};

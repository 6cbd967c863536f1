#pragma once

#include "Platform/AudioSource.h"

#include <QList>

#include <mutex>
#include <thread>

// An audio source for tests: reports a scripted format, can refuse to start, and delivers scripted
// buffers from a thread of its own, as the audio system would. Besides its default input it can
// offer named devices with formats of their own.
class FakeAudioSource : public AudioSource {
public:
    QStringList inputDeviceIds() override;
    void selectInput(const QString& deviceId) override;
    AudioInputFormat inputFormat() override;
    void installTap(int frameCount, TapHandler handler) override;
    void removeTap() override;
    std::optional<QString> start() override;
    void stop() override;

    // Hands the buffers to the tap one after another on a fresh thread and returns when all are
    // through. Buffers arriving while the source is stopped or has no tap are dropped.
    void deliver(const QList<AudioInputBuffer>& buffers);

    // What the next inputFormat() reports for the default input.
    void setFormat(AudioInputFormat format);
    // Offers a device besides the default; inputFormat() reports its format while it is selected.
    void addInputDevice(const QString& id, AudioInputFormat format);
    // The device selected last; empty for the default.
    QString selectedInput() const;
    // The error text the next starts fail with; none lets them succeed.
    void setStartError(std::optional<QString> error);

    bool isRunning() const;
    bool hasTap() const;
    int tapFrameCount() const;
    int tapInstallCount() const;
    // The thread the tap ran on last.
    std::thread::id lastDeliveryThread() const;

private:
    mutable std::mutex m_mutex;
    AudioInputFormat m_format{48000, 2};
    QList<std::pair<QString, AudioInputFormat>> m_devices;
    QString m_selectedInput;
    std::optional<QString> m_startError;
    TapHandler m_tap;
    int m_tapFrameCount = 0;
    int m_tapInstallCount = 0;
    bool m_running = false;
    std::thread::id m_lastDeliveryThread;
};

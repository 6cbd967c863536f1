#include "LinuxAudioSource.h"

#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>

#include <algorithm>

namespace {
QString describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError: return {};
    case QAudio::OpenError: return QStringLiteral("The audio input device could not be opened.");
    case QAudio::IOError: return QStringLiteral("The audio input device could not be read.");
    case QAudio::UnderrunError: return QStringLiteral("The audio input device delivered no data.");
    case QAudio::FatalError: return QStringLiteral("The audio input device is not available.");
    }
    return QStringLiteral("The audio input failed.");
}
} // namespace

LinuxAudioSource::LinuxAudioSource()
    : m_threadContext(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("AudioInput"));
    m_threadContext->moveToThread(&m_thread);
    m_thread.start(QThread::TimeCriticalPriority);
}

LinuxAudioSource::~LinuxAudioSource()
{
    onWorker([this] {
        stopOnWorker();
        m_tap = nullptr;
        m_threadContext.reset();
    });
    m_thread.quit();
    m_thread.wait();
}

void LinuxAudioSource::onWorker(const std::function<void()>& work)
{
    if (QThread::currentThread() == &m_thread)
        work();
    else
        QMetaObject::invokeMethod(m_threadContext.get(), work, Qt::BlockingQueuedConnection);
}

QStringList LinuxAudioSource::inputDeviceIds()
{
    QStringList ids;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        ids.append(QString::fromUtf8(device.id()));
    return ids;
}

void LinuxAudioSource::selectInput(const QString& deviceId)
{
    m_selectedId = deviceId.toUtf8();
}

AudioInputFormat LinuxAudioSource::inputFormat()
{
    m_device = {};
    if (!m_selectedId.isEmpty()) {
        const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
        const auto selected = std::find_if(devices.begin(), devices.end(),
            [&](const QAudioDevice& device) { return device.id() == m_selectedId; });
        if (selected != devices.end())
            m_device = *selected;
    }
    if (m_device.isNull())
        m_device = QMediaDevices::defaultAudioInput();
    m_format = m_device.isNull() ? QAudioFormat() : m_device.preferredFormat();
    if (m_format.sampleFormat() == QAudioFormat::Unknown)
        m_format.setSampleFormat(QAudioFormat::Float);
    if (!m_format.isValid())
        return {};
    return {double(m_format.sampleRate()), m_format.channelCount()};
}

void LinuxAudioSource::installTap(int frameCount, TapHandler handler)
{
    onWorker([&] {
        m_tapFrameCount = frameCount;
        m_tap = std::move(handler);
    });
}

void LinuxAudioSource::removeTap()
{
    onWorker([this] {
        m_tap = nullptr;
        m_pending.clear();
    });
}

std::optional<QString> LinuxAudioSource::start()
{
    if (m_device.isNull() || !m_format.isValid())
        return describe(QAudio::FatalError);
    std::optional<QString> failure;
    onWorker([&] {
        stopOnWorker();
        m_audio = std::make_unique<QAudioSource>(m_device, m_format);
        // The device buffer holds one tap buffer, so speech reaches the tap without extra delay.
        m_audio->setBufferSize(m_format.bytesForFrames(qMax(m_tapFrameCount, 1024)));
        m_io = m_audio->start();
        if (!m_io || m_audio->error() != QAudio::NoError) {
            failure = describe(m_audio->error() == QAudio::NoError ? QAudio::OpenError : m_audio->error());
            m_audio.reset();
            m_io = nullptr;
            return;
        }
        m_openedFormat = m_format;
        QObject::connect(m_io, &QIODevice::readyRead, m_threadContext.get(), [this] { readAvailable(); });
    });
    return failure;
}

void LinuxAudioSource::stop()
{
    onWorker([this] { stopOnWorker(); });
}

void LinuxAudioSource::stopOnWorker()
{
    if (m_audio) {
        m_audio->stop();
        m_audio.reset();
    }
    m_io = nullptr;
    m_partialFrame.clear();
    m_pending.clear();
}

void LinuxAudioSource::readAvailable()
{
    if (!m_io)
        return;
    QByteArray bytes = m_partialFrame + m_io->readAll();
    const int bytesPerFrame = m_openedFormat.bytesPerFrame();
    const int bytesPerSample = m_openedFormat.bytesPerSample();
    const int channels = m_openedFormat.channelCount();
    if (bytesPerFrame <= 0 || channels <= 0)
        return;
    const qsizetype frames = bytes.size() / bytesPerFrame;
    m_partialFrame = bytes.mid(frames * bytesPerFrame);
    if (!m_tap)
        return;
    if (m_pending.size() != channels)
        m_pending = QList<QList<float>>(channels);
    const char* data = bytes.constData();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const char* sample = data + frame * bytesPerFrame + channel * bytesPerSample;
            m_pending[channel].append(m_openedFormat.normalizedSampleValue(sample));
        }
    }
    deliverFullBuffers();
}

void LinuxAudioSource::deliverFullBuffers()
{
    if (m_tapFrameCount <= 0)
        return;
    while (m_tap && !m_pending.isEmpty() && m_pending.first().size() >= m_tapFrameCount) {
        AudioInputBuffer buffer;
        buffer.format = {double(m_openedFormat.sampleRate()), m_openedFormat.channelCount()};
        buffer.channels.reserve(m_pending.size());
        for (QList<float>& channel : m_pending) {
            buffer.channels.append(channel.first(m_tapFrameCount));
            channel.remove(0, m_tapFrameCount);
        }
        m_tap(buffer);
    }
}

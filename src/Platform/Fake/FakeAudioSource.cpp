#include "FakeAudioSource.h"

QStringList FakeAudioSource::inputDeviceIds()
{
    const std::lock_guard lock(m_mutex);
    QStringList ids;
    for (const auto& [id, format] : m_devices)
        ids.append(id);
    return ids;
}

void FakeAudioSource::selectInput(const QString& deviceId)
{
    const std::lock_guard lock(m_mutex);
    m_selectedInput = deviceId;
}

AudioInputFormat FakeAudioSource::inputFormat()
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [id, format] : m_devices) {
        if (id == m_selectedInput)
            return format;
    }
    return m_format;
}

void FakeAudioSource::installTap(int frameCount, TapHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_tap = std::move(handler);
    m_tapFrameCount = frameCount;
    ++m_tapInstallCount;
}

void FakeAudioSource::removeTap()
{
    const std::lock_guard lock(m_mutex);
    m_tap = nullptr;
}

std::optional<QString> FakeAudioSource::start()
{
    const std::lock_guard lock(m_mutex);
    if (m_startError)
        return m_startError;
    m_running = true;
    return std::nullopt;
}

void FakeAudioSource::stop()
{
    const std::lock_guard lock(m_mutex);
    m_running = false;
}

void FakeAudioSource::deliver(const QList<AudioInputBuffer>& buffers)
{
    std::thread audioThread([this, buffers] {
        for (const AudioInputBuffer& buffer : buffers) {
            // Held during the call, so removeTap() waits for a buffer in progress.
            const std::lock_guard lock(m_mutex);
            if (!m_running || !m_tap)
                continue;
            m_lastDeliveryThread = std::this_thread::get_id();
            m_tap(buffer);
        }
    });
    audioThread.join();
}

void FakeAudioSource::setFormat(AudioInputFormat format)
{
    const std::lock_guard lock(m_mutex);
    m_format = format;
}

void FakeAudioSource::addInputDevice(const QString& id, AudioInputFormat format)
{
    const std::lock_guard lock(m_mutex);
    m_devices.append({id, format});
}

QString FakeAudioSource::selectedInput() const
{
    const std::lock_guard lock(m_mutex);
    return m_selectedInput;
}

void FakeAudioSource::setStartError(std::optional<QString> error)
{
    const std::lock_guard lock(m_mutex);
    m_startError = std::move(error);
}

bool FakeAudioSource::isRunning() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

bool FakeAudioSource::hasTap() const
{
    const std::lock_guard lock(m_mutex);
    return bool(m_tap);
}

int FakeAudioSource::tapFrameCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_tapFrameCount;
}

int FakeAudioSource::tapInstallCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_tapInstallCount;
}

std::thread::id FakeAudioSource::lastDeliveryThread() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastDeliveryThread;
}

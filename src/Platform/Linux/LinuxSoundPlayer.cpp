#include "LinuxSoundPlayer.h"

#include <canberra.h>

#include <array>
#include <utility>

namespace {
struct ThemeSound {
    const char* name;
    const char* eventId;
};

// The named feedback sounds and the sound-theme events that play them.
constexpr std::array themeSounds{
    ThemeSound{"Pop", "message-new-instant"},
    ThemeSound{"Tink", "complete"},
};
} // namespace

LinuxSoundPlayer::LinuxSoundPlayer()
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

LinuxSoundPlayer::~LinuxSoundPlayer()
{
    m_worker.waitForDone();
    if (m_context)
        ca_context_destroy(m_context);
}

std::optional<QString> LinuxSoundPlayer::themeEventId(const QString& name)
{
    for (const ThemeSound& sound : themeSounds) {
        if (name == QLatin1String(sound.name))
            return QString::fromLatin1(sound.eventId);
    }
    return std::nullopt;
}

void LinuxSoundPlayer::play(const QString& name)
{
    const std::optional<QString> eventId = themeEventId(name);
    if (!eventId)
        return;
    m_worker.start([this, id = eventId->toLatin1()] { playOnWorker(id); });
}

void LinuxSoundPlayer::playOnWorker(const QByteArray& eventId)
{
    if (!m_context && !m_contextFailed) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            m_contextFailed = true;
        } else {
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Parlova", nullptr);
            if (ca_context_open(m_context) != CA_SUCCESS) {
                ca_context_destroy(m_context);
                m_context = nullptr;
                m_contextFailed = true;
            }
        }
    }
    if (!m_context)
        return;
    ca_context_play(m_context, 0, CA_PROP_EVENT_ID, eventId.constData(), nullptr);
}

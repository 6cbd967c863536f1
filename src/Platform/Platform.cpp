#include "Platform.h"

#include "UserDefaults.h"
#include "Linux/LinuxAudioSource.h"
#include "Linux/LinuxMicrophoneAuthorization.h"
#include "Linux/LinuxSoundPlayer.h"
#include "Linux/LinuxUserNotifier.h"

#include <QHash>

namespace {
// Stand-in until the persistent store lands.
class VolatileUserDefaults : public UserDefaults {
public:
    QVariant object(const QString& key) const override { return m_values.value(key); }
    void setObject(const QString& key, const QVariant& value) override { m_values.insert(key, value); }

private:
    QHash<QString, QVariant> m_values;
};
} // namespace

UserDefaults* createStandardUserDefaults()
{
    return new VolatileUserDefaults;
}

std::unique_ptr<AudioSource> createAudioSource()
{
    return std::make_unique<LinuxAudioSource>();
}

std::unique_ptr<MicrophoneAuthorization> createMicrophoneAuthorization()
{
    return std::make_unique<LinuxMicrophoneAuthorization>();
}

std::unique_ptr<SoundPlayer> createSoundPlayer()
{
    return std::make_unique<LinuxSoundPlayer>();
}

std::unique_ptr<UserNotifier> createUserNotifier()
{
    return std::make_unique<LinuxUserNotifier>();
}

#include "Platform.h"

#include "KeyEventMonitor.h"
#include "UserDefaults.h"

#include "Linux/AtspiAccessibility.h"
#include "Linux/ClipboardPasteboard.h"
#include "Linux/JsonFileUserDefaults.h"
#include "Linux/LinuxAudioSource.h"
#include "Linux/LinuxMicrophoneAuthorization.h"
#include "Linux/LinuxSoundPlayer.h"
#include "Linux/LinuxUserNotifier.h"
#include "Linux/PackageManagedUpdater.h"
#include "Linux/PortalAppearance.h"
#include "Linux/LinuxProcessInfo.h"
#include "Linux/LinuxStatusItem.h"
#include "Linux/LinuxSystemSettings.h"
#include "Linux/LinuxWindowSystem.h"
#include "Linux/LocalSocketInstanceGuard.h"
#include "Linux/PosixTerminationSignals.h"
#include "Linux/PulseDefaultSourceProvider.h"
#include "Linux/QtKeyEventMonitor.h"
#include "Linux/X11GlobalHotkey.h"
#include "Linux/XTestKeySynthesizer.h"
#include "Linux/XdgAutostartLoginItem.h"

// The process-wide instances of the interfaces that have one: the backend chosen here, unless a
// test installed its own.
namespace {
KeyEventMonitor* installedKeyEventMonitor = nullptr;
UserDefaults* installedStandard = nullptr;
// The store that standard() made itself, until another is installed in its place.
UserDefaults* createdStandard = nullptr;
}

void UserDefaults::setStandard(UserDefaults* defaults)
{
    installedStandard = defaults;
    if (createdStandard && createdStandard != defaults) {
        delete createdStandard;
        createdStandard = nullptr;
    }
}

UserDefaults& UserDefaults::standard()
{
    if (!installedStandard) {
        createdStandard = createStandardUserDefaults();
        installedStandard = createdStandard;
    }
    return *installedStandard;
}

KeyEventMonitor& KeyEventMonitor::shared()
{
    if (!installedKeyEventMonitor)
        installedKeyEventMonitor = createKeyEventMonitor().release();
    return *installedKeyEventMonitor;
}

void KeyEventMonitor::setShared(KeyEventMonitor* monitor)
{
    installedKeyEventMonitor = monitor;
}

UserDefaults* createStandardUserDefaults()
{
    return new JsonFileUserDefaults(JsonFileUserDefaults::standardFilePath());
}

std::unique_ptr<AudioSource> createAudioSource()
{
    return std::make_unique<LinuxAudioSource>();
}

std::unique_ptr<DefaultSourceProvider> createDefaultSourceProvider()
{
    return std::make_unique<PulseDefaultSourceProvider>();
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

ProcessInfo* createProcessInfo()
{
    return new LinuxProcessInfo;
}

std::unique_ptr<WindowSystem> createWindowSystem()
{
    return std::make_unique<LinuxWindowSystem>();
}

StatusItem* createStatusItem(QObject* parent)
{
    return new LinuxStatusItem(parent);
}

QString desktopUnavailableReason()
{
    return LinuxWindowSystem::unavailableReason();
}

std::unique_ptr<InstanceGuard> createInstanceGuard()
{
    return std::make_unique<LocalSocketInstanceGuard>(LocalSocketInstanceGuard::standardFolder(),
                                                      qEnvironmentVariable("DISPLAY"));
}

std::unique_ptr<GlobalHotkey> createGlobalHotkey()
{
    return std::make_unique<X11GlobalHotkey>();
}

std::unique_ptr<KeyEventMonitor> createKeyEventMonitor()
{
    return std::make_unique<QtKeyEventMonitor>();
}

TerminationSignals* createTerminationSignals(QObject* parent)
{
    return new PosixTerminationSignals(parent);
}

std::unique_ptr<Accessibility> createAccessibility()
{
    return std::make_unique<AtspiAccessibility>();
}

std::unique_ptr<KeySynthesizer> createKeySynthesizer()
{
    return std::make_unique<XTestKeySynthesizer>();
}

std::unique_ptr<Pasteboard> createPasteboard()
{
    return std::make_unique<ClipboardPasteboard>();
}

std::unique_ptr<SoftwareUpdater> createSoftwareUpdater()
{
    return std::make_unique<PackageManagedUpdater>();
}

std::unique_ptr<SystemSettings> createSystemSettings()
{
    return std::make_unique<LinuxSystemSettings>();
}

std::unique_ptr<LoginItem> createLoginItem()
{
    return std::make_unique<XdgAutostartLoginItem>();
}

std::unique_ptr<Appearance> createAppearance()
{
    return std::make_unique<PortalAppearance>();
}

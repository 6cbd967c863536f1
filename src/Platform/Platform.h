#pragma once

#include <memory>

// The one place that picks the platform layer's implementations for the running desktop.
// Each facility has an interface beside this file, a backend under Linux/ and a fake under Fake/.

class Accessibility;
class Appearance;
class AudioSource;
class DefaultSourceProvider;
class GlobalHotkey;
class InstanceGuard;
class KeyEventMonitor;
class KeySynthesizer;
class LoginItem;
class MicrophoneAuthorization;
class Pasteboard;
class ProcessInfo;
class QObject;
class QString;
class SoftwareUpdater;
class SoundPlayer;
class StatusItem;
class SystemSettings;
class TerminationSignals;
class UserDefaults;
class UserNotifier;
class WindowSystem;

// The user's persistent store (owned by the caller).
UserDefaults* createStandardUserDefaults();

// The microphone as an audio source.
std::unique_ptr<AudioSource> createAudioSource();
// The sound server's default source, the microphone chosen in the desktop's sound settings.
std::unique_ptr<DefaultSourceProvider> createDefaultSourceProvider();
std::unique_ptr<MicrophoneAuthorization> createMicrophoneAuthorization();
// The desktop's feedback sounds.
std::unique_ptr<SoundPlayer> createSoundPlayer();
// The desktop's notification service.
std::unique_ptr<UserNotifier> createUserNotifier();
// Processor count and call stack of this process (owned by the caller).
ProcessInfo* createProcessInfo();
// Pointer, screens and floating windows of the desktop.
std::unique_ptr<WindowSystem> createWindowSystem();
// The app's icon in the desktop's status area, owned by parent.
StatusItem* createStatusItem(QObject* parent);
// Why the app cannot show its windows on this machine; empty when a desktop can be reached.
QString desktopUnavailableReason();
// The guard that keeps the app to one process per user and display ($DISPLAY).
std::unique_ptr<InstanceGuard> createInstanceGuard();
// The desktop's system-wide hotkey.
std::unique_ptr<GlobalHotkey> createGlobalHotkey();
// The key events delivered to this application's windows (see KeyEventMonitor::shared()).
std::unique_ptr<KeyEventMonitor> createKeyEventMonitor();
// The desktop's requests to end the process, owned by parent. One per process.
TerminationSignals* createTerminationSignals(QObject* parent);
// The desktop's accessibility interface (AT-SPI 2).
std::unique_ptr<Accessibility> createAccessibility();
// Synthesized keys into the focused window (XTest).
std::unique_ptr<KeySynthesizer> createKeySynthesizer();
// The desktop's clipboard; needs a QGuiApplication.
std::unique_ptr<Pasteboard> createPasteboard();
// The software-update service; on Linux the package manager updates applications.
std::unique_ptr<SoftwareUpdater> createSoftwareUpdater();
// The desktop's settings application, for the privacy pages.
std::unique_ptr<SystemSettings> createSystemSettings();

// The desktop's light or dark appearance (the freedesktop portal's setting).
std::unique_ptr<Appearance> createAppearance();

// The app as a login item of the desktop session (an XDG autostart entry).
std::unique_ptr<LoginItem> createLoginItem();

#pragma once

#include <QObject>

#include <functional>
#include <memory>

class AppState;
class DictationController;
class HotkeyManager;
class SoftwareUpdater;

// The application's delegate: owns the one AppState, sets up dictation when launching has
// finished, brings the onboarding window forward while onboarding is not completed, and tears
// dictation down at termination. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    using ControllerFactory = std::function<std::unique_ptr<DictationController>(AppState&)>;

    static constexpr int onboardingCheckDelayMs = 500;
    static inline const char* onboardingWindowTitle = "Welcome to Parlova";

    // The app's delegate: the state over the user's store, the desktop's dictation and updater.
    explicit AppDelegate(QObject* parent = nullptr);
    AppDelegate(std::unique_ptr<AppState> appState, ControllerFactory controllerFactory,
                std::unique_ptr<SoftwareUpdater> updaterController, HotkeyManager& hotkeyManager,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    AppState& appState() const { return *m_appState; }
    DictationController* dictationController() const { return m_dictationController.get(); }

    // Sets up dictation once and schedules the onboarding check.
    void applicationDidFinishLaunching();
    // Creates the dictation controller and runs its launch sequence; does nothing the second time.
    void setupDictation();
    // Both run the teardown; the first answers whether to terminate now (always).
    bool applicationShouldTerminate();
    void applicationWillTerminate();

signals:
    // Posted when the onboarding check finds no onboarding window. Nothing observes it.
    void openOnboarding();

private:
    void checkOnboarding();
    void teardown();

    std::unique_ptr<AppState> m_appState;
    ControllerFactory m_controllerFactory;
    std::unique_ptr<DictationController> m_dictationController;
    std::unique_ptr<SoftwareUpdater> m_updaterController;
    HotkeyManager& m_hotkeyManager;
};

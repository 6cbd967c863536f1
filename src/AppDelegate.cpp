#include "AppDelegate.h"

#include "Core/AppState.h"
#include "Core/DictationController.h"
#include "Managers/HotkeyManager.h"
#include "Platform/Platform.h"
#include "Platform/SoftwareUpdater.h"
#include "Views/RecordingPillWindowController.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

AppDelegate::AppDelegate(QObject* parent)
    : AppDelegate(
          std::make_unique<AppState>(),
          [](AppState& appState) {
              return std::make_unique<DictationController>(
                  appState, DictationController::standardCollaborators(
                                [] { return std::make_unique<RecordingPillWindowController>(); }));
          },
          createSoftwareUpdater(), HotkeyManager::shared(), parent)
{
}

AppDelegate::AppDelegate(std::unique_ptr<AppState> appState, ControllerFactory controllerFactory,
                         std::unique_ptr<SoftwareUpdater> updaterController, HotkeyManager& hotkeyManager,
                         QObject* parent)
    : QObject(parent)
    , m_appState(std::move(appState))
    , m_controllerFactory(std::move(controllerFactory))
    , m_updaterController(std::move(updaterController))
    , m_hotkeyManager(hotkeyManager)
{
    m_updaterController->start();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    // An accessory: no taskbar entry, no main window, and closing a window never quits.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    setupDictation();
    QTimer::singleShot(onboardingCheckDelayMs, this, &AppDelegate::checkOnboarding);
}

void AppDelegate::setupDictation()
{
    if (m_dictationController)
        return;
    m_dictationController = m_controllerFactory(*m_appState);
    m_dictationController->setup();
}

void AppDelegate::checkOnboarding()
{
    if (m_appState->hasCompletedOnboarding())
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->title() == QLatin1String(onboardingWindowTitle)) {
            window->show();
            window->raise();
            window->requestActivate();
            return;
        }
    }
    emit openOnboarding();
}

bool AppDelegate::applicationShouldTerminate()
{
    teardown();
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    teardown();
}

void AppDelegate::teardown()
{
    if (m_dictationController)
        m_dictationController->cleanup();
    m_dictationController.reset();
    m_hotkeyManager.cleanup();
}

#include "ParlovaApp.h"

#include "Core/AppState.h"
#include "Platform/Platform.h"
#include "Platform/StatusItem.h"
#include "Platform/UserNotifier.h"
#include "Platform/WindowSystem.h"
#include "Views/MenuBarExtra.h"
#include "Views/SceneWindow.h"

#include <QQmlEngine>

const QString ParlovaApp::onboardingId = QStringLiteral("onboarding");
const QString ParlovaApp::onboardingTitle = QStringLiteral("Welcome to Parlova");

ParlovaApp::ParlovaApp(AppState& appState, QObject* parent)
    : QObject(parent)
    , m_ownedWindowSystem(createWindowSystem())
    , m_ownedNotifier(createUserNotifier())
    , m_notifier(m_ownedNotifier.get())
    , m_appState(appState)
    , m_engine(std::make_unique<QQmlEngine>())
{
    buildScenes(createStatusItem(nullptr), *m_ownedWindowSystem);
}

ParlovaApp::ParlovaApp(AppState& appState, StatusItem* statusItem, WindowSystem& windowSystem,
                       UserNotifier* notifier, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_appState(appState)
    , m_engine(std::make_unique<QQmlEngine>())
{
    buildScenes(statusItem, windowSystem);
}

ParlovaApp::~ParlovaApp()
{
    // The windows go before the engine that runs their content.
    delete m_menuBarExtra;
    delete m_settings;
    delete m_onboarding;
}

void ParlovaApp::buildScenes(StatusItem* statusItem, WindowSystem& windowSystem)
{
    m_menuBarExtra = new MenuBarExtra(m_appState, *m_engine, statusItem, windowSystem, this);
    m_settings = new SceneWindow(QStringLiteral("settings"), QStringLiteral("Parlova Settings"),
                                 QUrl(QStringLiteral("qrc:/Parlova/Views/SettingsView.qml")), m_appState, *m_engine,
                                 this);
    m_onboarding = new SceneWindow(onboardingId, onboardingTitle,
                                   QUrl(QStringLiteral("qrc:/Parlova/Views/Onboarding/OnboardingView.qml")),
                                   m_appState, *m_engine, this);

    connect(m_menuBarExtra, &MenuBarExtra::openSettingsRequested, m_settings, &SceneWindow::show);
    connect(m_menuBarExtra, &MenuBarExtra::terminateRequested, this, &ParlovaApp::terminateRequested);
}

void ParlovaApp::launch()
{
    m_menuBarExtra->show();
    // The onboarding window is put on screen here, so that the delegate's launch check finds it
    // by its title and brings it forward.
    if (!m_appState.hasCompletedOnboarding())
        m_onboarding->show();
}

void ParlovaApp::showItself()
{
    if (m_menuBarExtra->showPanel() || !m_notifier)
        return;
    m_notifier->deliver(QStringLiteral("Parlova"),
                        QStringLiteral("Parlova is already running. Press %1 to dictate.").arg(m_appState.hotkey()));
}

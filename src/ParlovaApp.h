#pragma once

#include <QObject>

#include <memory>

class AppState;
class MenuBarExtra;
class QQmlEngine;
class SceneWindow;
class StatusItem;
class UserNotifier;
class WindowSystem;

// The application's scenes, all showing the one AppState: the menu-bar extra (status icon and
// panel), the settings window and the onboarding window (id "onboarding", title
// "Welcome to Parlova"). They share one QML engine.
class ParlovaApp : public QObject {
    Q_OBJECT
public:
    // With the desktop's status area, window system and notifications.
    explicit ParlovaApp(AppState& appState, QObject* parent = nullptr);
    // With the given status item (taken over), window system and notifier (neither owned; without
    // a notifier nothing is posted).
    ParlovaApp(AppState& appState, StatusItem* statusItem, WindowSystem& windowSystem,
               UserNotifier* notifier = nullptr, QObject* parent = nullptr);
    ~ParlovaApp() override;

    static const QString onboardingId;
    static const QString onboardingTitle;

    // Puts the status icon on screen, and the onboarding window while onboarding is not completed.
    void launch();
    // Another start of the app found this one running: shows the panel as a click on the icon
    // would, or, where the panel cannot be placed, posts a notification that the app is running.
    void showItself();

    MenuBarExtra& menuBarExtra() const { return *m_menuBarExtra; }
    SceneWindow& settings() const { return *m_settings; }
    SceneWindow& onboarding() const { return *m_onboarding; }
    QQmlEngine& engine() const { return *m_engine; }

signals:
    // "Quit" in the panel: the app should terminate now.
    void terminateRequested();

private:
    void buildScenes(StatusItem* statusItem, WindowSystem& windowSystem);

    std::unique_ptr<WindowSystem> m_ownedWindowSystem;
    std::unique_ptr<UserNotifier> m_ownedNotifier;
    UserNotifier* m_notifier = nullptr;
    AppState& m_appState;
    std::unique_ptr<QQmlEngine> m_engine;
    MenuBarExtra* m_menuBarExtra = nullptr;
    SceneWindow* m_settings = nullptr;
    SceneWindow* m_onboarding = nullptr;
};

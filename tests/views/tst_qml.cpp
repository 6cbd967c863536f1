// Qt Quick Test over the QML views. Each test file gets `testAppState`, a real AppState over an
// in-memory store, `testHotkeys`, the shared hotkey service over a fake desktop hotkey, and
// `testKeyMonitor`, the shared key-event monitor played by the test.
#include "Core/AppState.h"
#include "Managers/HotkeyManager.h"
#include "Platform/Fake/FakeAccessibility.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeKeyEventMonitor.h"
#include "Platform/Fake/FakeLoginItem.h"
#include "Platform/Fake/FakeMicrophoneAuthorization.h"
#include "Views/OnboardingPermissions.h"
#include "Views/LoginItemService.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestMain.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // A fresh state per test file, so that the files do not see each other's settings.
        m_appState.reset();
        HotkeyManager::setShared(nullptr);
        m_hotkeys.reset();
        m_defaults = std::make_unique<MemoryUserDefaults>();
        UserDefaults::setStandard(m_defaults.get());
        m_hotkeys = std::make_unique<HotkeyManager>(std::make_unique<FakeGlobalHotkey>());
        HotkeyManager::setShared(m_hotkeys.get());
        m_appState = std::make_unique<AppState>(*m_defaults);
        m_keyMonitor = std::make_unique<FakeKeyEventMonitor>();
        KeyEventMonitor::setShared(m_keyMonitor.get());
        // No view under test may touch the user's real login items.
        LoginItemService::setShared(&m_loginItem);
        // Nor ask the desktop about permissions (the Privacy tab reads them while shown).
        OnboardingPermissions::setServices(&m_microphone, &m_accessibility);
        engine->rootContext()->setContextProperty(QStringLiteral("testKeyMonitor"), m_keyMonitor.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testAppState"), m_appState.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testHotkeys"), m_hotkeys.get());
    }

    void cleanupTestCase()
    {
        KeyEventMonitor::setShared(nullptr);
        LoginItemService::setShared(nullptr);
        OnboardingPermissions::setServices(nullptr, nullptr);
        m_keyMonitor.reset();
        m_appState.reset();
        HotkeyManager::setShared(nullptr);
        m_hotkeys.reset();
        UserDefaults::setStandard(nullptr);
    }

private:
    std::unique_ptr<MemoryUserDefaults> m_defaults;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<FakeKeyEventMonitor> m_keyMonitor;
    FakeLoginItem m_loginItem;
    FakeMicrophoneAuthorization m_microphone;
    FakeAccessibility m_accessibility;
};

// QUICK_TEST_MAIN_WITH_SETUP's main(), ending through the test programs' entry point.
int main(int argc, char** argv)
{
    int status = 0;
    {
        QTEST_SET_MAIN_SOURCE_PATH
        Setup setup;
        status = quick_test_main_with_setup(argc, argv, "views", QUICK_TEST_SOURCE_DIR, &setup);
    }
    endTestProgram(status);
}

#include "tst_qml.moc"

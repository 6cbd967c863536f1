// The menu-bar extra and the scenes: the status icon follows the dictation state, a click opens
// the panel near the icon and a second one closes it, and the panel's requests reach the app.
#include "Core/AppState.h"
#include "Managers/HotkeyManager.h"
#include "ParlovaApp.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeStatusItem.h"
#include "Platform/Fake/FakeUserNotifier.h"
#include "Platform/Fake/FakeWindowSystem.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestMain.h"
#include "Views/MenuBarExtra.h"
#include "Views/SceneWindow.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

class TestMenuBarExtra : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelPlacement_data();
    void panelPlacement();
    void theIconFollowsTheDictationState();
    void aClickOpensThePanelUnderTheIconAndASecondClosesIt();
    void withoutIconGeometryThePanelOpensAtThePointer();
    void quitReachesTheAppAfterTheDelay();
    void settingsOpensTheSettingsWindowAndClosesThePanel();
    void launchShowsOnboardingUntilItIsCompleted_data();
    void launchShowsOnboardingUntilItIsCompleted();
    void anotherStartShowsThePanelOrTellsTheUser_data();
    void anotherStartShowsThePanelOrTellsTheUser();

private:
    std::unique_ptr<MemoryUserDefaults> m_defaults;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<AppState> m_appState;
    FakeWindowSystem m_windows;
};

void TestMenuBarExtra::init()
{
    m_defaults = std::make_unique<MemoryUserDefaults>();
    UserDefaults::setStandard(m_defaults.get());
    m_hotkeys = std::make_unique<HotkeyManager>(std::make_unique<FakeGlobalHotkey>());
    HotkeyManager::setShared(m_hotkeys.get());
    m_appState = std::make_unique<AppState>(*m_defaults);
    m_windows = FakeWindowSystem();
    m_windows.frame = QRect(0, 0, 1280, 800);
}

void TestMenuBarExtra::cleanup()
{
    m_appState.reset();
    HotkeyManager::setShared(nullptr);
    m_hotkeys.reset();
    UserDefaults::setStandard(nullptr);
}

void TestMenuBarExtra::panelPlacement_data()
{
    QTest::addColumn<std::optional<QRect>>("icon");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("origin");

    const std::optional<QRect> none;
    // A 280 by 360 panel on a 1280 by 800 frame, 4 away from the icon.
    QTest::newRow("under an icon in the middle") << std::optional(QRect(600, 0, 24, 24)) << QPoint() << QPoint(472, 28);
    QTest::newRow("under an icon at the right edge") << std::optional(QRect(1256, 0, 24, 24)) << QPoint() << QPoint(1000, 28);
    QTest::newRow("under an icon at the left edge") << std::optional(QRect(0, 0, 24, 24)) << QPoint() << QPoint(0, 28);
    QTest::newRow("above an icon in a bottom panel") << std::optional(QRect(600, 776, 24, 24)) << QPoint() << QPoint(472, 412);
    QTest::newRow("no icon: at the pointer") << none << QPoint(300, 200) << QPoint(300, 205);
    QTest::newRow("no icon: pointer in the corner") << none << QPoint(1279, 799) << QPoint(1000, 435);
}

void TestMenuBarExtra::panelPlacement()
{
    QFETCH(std::optional<QRect>, icon);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, origin);
    QCOMPARE(MenuBarExtra::panelOrigin(icon, pointer, QSize(280, 360), QRect(0, 0, 1280, 800)), origin);
}

void TestMenuBarExtra::theIconFollowsTheDictationState()
{
    QQmlEngine engine;
    auto* item = new FakeStatusItem;
    MenuBarExtra extra(*m_appState, engine, item, m_windows);
    extra.show();
    QVERIFY(item->shown);
    QVERIFY(!item->icon.isNull());
    QCOMPARE(extra.icon().iconName(), QString("waveform"));

    const struct {
        TranscriptionState state;
        const char* icon;
    } steps[] = {{TranscriptionState::listening, "waveform.circle.fill"},
                 {TranscriptionState::transcribing, "ellipsis.circle.fill"},
                 {TranscriptionState::inserting, "checkmark.circle.fill"},
                 {TranscriptionState::idle, "waveform"}};
    for (const auto& step : steps) {
        const int changes = item->iconChanges;
        m_appState->setTranscriptionState(step.state);
        QCOMPARE(extra.icon().iconName(), QString(step.icon));
        QCOMPARE(item->iconChanges, changes + 1);
    }
}

void TestMenuBarExtra::aClickOpensThePanelUnderTheIconAndASecondClosesIt()
{
    QQmlEngine engine;
    auto* item = new FakeStatusItem;
    item->iconGeometry = QRect(1240, 4, 24, 24);
    MenuBarExtra extra(*m_appState, engine, item, m_windows);

    item->click();
    QVERIFY(extra.isPanelOpen());
    QQuickWindow* panel = extra.panel();
    QCOMPARE(panel->width(), 280);
    QVERIFY(panel->flags().testFlag(Qt::FramelessWindowHint));
    // Right-aligned with the frame, just under the icon.
    QCOMPARE(panel->position(), QPoint(1280 - 280, 32));

    item->click();
    QVERIFY(!extra.isPanelOpen());
    item->click();
    QVERIFY(extra.isPanelOpen());
    QCOMPARE(extra.panel(), panel);
}

void TestMenuBarExtra::withoutIconGeometryThePanelOpensAtThePointer()
{
    QQmlEngine engine;
    auto* item = new FakeStatusItem;
    m_windows.pointer = QPoint(300, 200);
    MenuBarExtra extra(*m_appState, engine, item, m_windows);
    item->click();
    QVERIFY(extra.isPanelOpen());
    QCOMPARE(extra.panel()->position(), QPoint(300, 205));
}

void TestMenuBarExtra::quitReachesTheAppAfterTheDelay()
{
    auto* item = new FakeStatusItem;
    ParlovaApp app(*m_appState, item, m_windows);
    QSignalSpy terminate(&app, &ParlovaApp::terminateRequested);
    item->click();
    QQuickWindow* panel = app.menuBarExtra().panel();
    QVERIFY(panel);
    auto* quit = panel->contentItem()->findChild<QQuickItem*>("quitButton");
    QVERIFY(quit);
    QMetaObject::invokeMethod(quit, "clicked");
    QCOMPARE(terminate.count(), 0);
    QVERIFY(terminate.wait(1000));
    QCOMPARE(terminate.count(), 1);
}

void TestMenuBarExtra::settingsOpensTheSettingsWindowAndClosesThePanel()
{
    auto* item = new FakeStatusItem;
    ParlovaApp app(*m_appState, item, m_windows);
    item->click();
    auto* settings = app.menuBarExtra().panel()->contentItem()->findChild<QQuickItem*>("settingsButton");
    QVERIFY(settings);
    QMetaObject::invokeMethod(settings, "clicked");
    QVERIFY(app.settings().isVisible());
    QVERIFY(!app.menuBarExtra().isPanelOpen());
}

void TestMenuBarExtra::launchShowsOnboardingUntilItIsCompleted_data()
{
    QTest::addColumn<bool>("completed");
    QTest::newRow("first launch") << false;
    QTest::newRow("onboarding completed") << true;
}

void TestMenuBarExtra::launchShowsOnboardingUntilItIsCompleted()
{
    QFETCH(bool, completed);
    m_appState->setHasCompletedOnboarding(completed);
    auto* item = new FakeStatusItem;
    ParlovaApp app(*m_appState, item, m_windows);
    app.launch();
    QVERIFY(item->shown);
    QCOMPARE(app.onboarding().isVisible(), !completed);
    if (!completed) {
        QCOMPARE(app.onboarding().window()->title(), QString("Welcome to Parlova"));
        QCOMPARE(app.onboarding().id(), QString("onboarding"));
    }
    QVERIFY(!app.settings().isVisible());
}

void TestMenuBarExtra::anotherStartShowsThePanelOrTellsTheUser_data()
{
    QTest::addColumn<bool>("screen");
    QTest::addColumn<bool>("panelOpen");
    QTest::newRow("panel closed") << true << false;
    // It stays open: the request shows the app, it does not toggle the panel.
    QTest::newRow("panel open") << true << true;
    QTest::newRow("no screen to put the panel on") << false << false;
}

void TestMenuBarExtra::anotherStartShowsThePanelOrTellsTheUser()
{
    QFETCH(bool, screen);
    QFETCH(bool, panelOpen);
    auto* item = new FakeStatusItem;
    item->iconGeometry = QRect(600, 0, 24, 24);
    FakeUserNotifier notifier;
    ParlovaApp app(*m_appState, item, m_windows, &notifier);
    app.launch();
    if (panelOpen) {
        item->click();
        QVERIFY(app.menuBarExtra().isPanelOpen());
    }
    if (!screen)
        m_windows.frame.reset();

    app.showItself();
    QCOMPARE(app.menuBarExtra().isPanelOpen(), screen);
    if (screen) {
        QCOMPARE(app.menuBarExtra().panel()->position().y(), 28);
        QVERIFY(notifier.delivered().isEmpty());
    } else {
        const QList<QPair<QString, QString>> told{
            {"Parlova", "Parlova is already running. Press " + m_appState->hotkey() + " to dictate."}};
        QCOMPARE(notifier.delivered(), told);
    }
}

PARLOVA_TEST_MAIN(TestMenuBarExtra)
#include "tst_menubarextra.moc"

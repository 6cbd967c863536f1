// Capturing a new global hotkey: what the field shows while the user holds modifiers, which key
// press becomes the hotkey (and in which stored form), which ones the two fields skip, and that
// the global hotkey is paused exactly while the field listens, however the listening ends.
#include "Managers/HotkeyManager.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeKeyEventMonitor.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestMain.h"
#include "Views/HotkeyCapture.h"

#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
constexpr uint command = 0x100000;
constexpr uint control = 0x40000;
constexpr uint option = 0x80000;
constexpr uint shift = 0x20000;
constexpr uint capsLock = 0x10000;

const QString keyCodeKey = QStringLiteral("ParlovaHotkeyKeyCode");
const QString modifiersKey = QStringLiteral("ParlovaHotkeyModifiers");
} // namespace

class TestHotkeyCapture : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listensForKeyDownsAndModifierChanges();
    void showsTheHeldModifiers_data();
    void showsTheHeldModifiers();
    void savesTheFirstAcceptedKey_data();
    void savesTheFirstAcceptedKey();
    void theKeyFilterOfEachField_data();
    void theKeyFilterOfEachField();
    void aSecondClickStopsWithoutAChange();
    void pausesTheGlobalHotkeyWhileListening();
    void leavingTheScreenStopsListening_data();
    void leavingTheScreenStopsListening();
    void withoutAMonitorItListensUntilClickedAgain();
    void showsTheHotkeyTheServiceHolds();

private:
    HotkeyCapture* startedCapture(HotkeyCapture::KeyFilter filter = HotkeyCapture::SkipModifierKeysWhileModifierHeld);
    void verifyIdle(HotkeyCapture* capture);

    std::unique_ptr<MemoryUserDefaults> m_defaults;
    FakeGlobalHotkey* m_desktopHotkey = nullptr;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<FakeKeyEventMonitor> m_monitor;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestHotkeyCapture::init()
{
    m_defaults = std::make_unique<MemoryUserDefaults>();
    UserDefaults::setStandard(m_defaults.get());
    auto desktopHotkey = std::make_unique<FakeGlobalHotkey>();
    m_desktopHotkey = desktopHotkey.get();
    m_hotkeys = std::make_unique<HotkeyManager>(std::move(desktopHotkey));
    HotkeyManager::setShared(m_hotkeys.get());
    m_hotkeys->registerHotkey();
    m_monitor = std::make_unique<FakeKeyEventMonitor>();
    KeyEventMonitor::setShared(m_monitor.get());
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(200, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestHotkeyCapture::cleanup()
{
    m_window.reset();
    KeyEventMonitor::setShared(nullptr);
    m_monitor.reset();
    HotkeyManager::setShared(nullptr);
    m_hotkeys.reset();
    UserDefaults::setStandard(nullptr);
}

// A capture on screen in the test window, already clicked.
HotkeyCapture* TestHotkeyCapture::startedCapture(HotkeyCapture::KeyFilter filter)
{
    auto* capture = new HotkeyCapture(m_window->contentItem());
    capture->setKeyFilter(filter);
    capture->toggleRecording();
    return capture;
}

void TestHotkeyCapture::verifyIdle(HotkeyCapture* capture)
{
    QVERIFY(!capture->isRecording());
    QVERIFY(!m_hotkeys->isPaused());
    QCOMPARE(m_monitor->monitorCount(), 0);
}

void TestHotkeyCapture::listensForKeyDownsAndModifierChanges()
{
    HotkeyCapture* capture = startedCapture();
    QVERIFY(capture->isOnScreen());
    QVERIFY(capture->isRecording());
    QCOMPARE(m_monitor->masks(), QList<quint64>{0x1400});
}

void TestHotkeyCapture::showsTheHeldModifiers_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("shown");
    QTest::newRow("command and option") << (command | option) << QStringLiteral("Alt+Super");
    QTest::newRow("all four, in display order") << (shift | option | control | command) << QStringLiteral("Ctrl+Alt+Shift+Super");
    QTest::newRow("shift with device-dependent bits") << (shift | 0x102u) << QStringLiteral("Shift");
    QTest::newRow("caps lock alone") << capsLock << QString();
    QTest::newRow("all released") << 0u << QString();
}

void TestHotkeyCapture::showsTheHeldModifiers()
{
    QFETCH(uint, flags);
    QFETCH(QString, shown);
    HotkeyCapture* capture = startedCapture();

    // A modifier held before shows until the new change replaces it.
    QVERIFY(!m_monitor->flagsChanged(control));
    QCOMPARE(capture->tempDisplayString(), QStringLiteral("Ctrl"));
    QVERIFY(!m_monitor->flagsChanged(flags));
    QCOMPARE(capture->tempDisplayString(), shown);

    // Nothing is saved and the field keeps listening.
    QTest::qWait(0);
    QVERIFY(capture->isRecording());
    QCOMPARE(m_desktopHotkey->attempts().size(), 1);
    QCOMPARE(capture->displayString(), QStringLiteral("Alt+Space"));
}

void TestHotkeyCapture::savesTheFirstAcceptedKey_data()
{
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Alt+Super+B") << 11u << (command | option) << 2304u << QStringLiteral("Alt+Super+B");
    QTest::newRow("bare Q") << 12u << 0u << 0u << QStringLiteral("Q");
    QTest::newRow("bare Esc: no cancel key") << 53u << 0u << 0u << QStringLiteral("Esc");
    QTest::newRow("shift alone with F1") << 122u << shift << 512u << QStringLiteral("Shift+F1");
    QTest::newRow("Ctrl+Return") << 36u << control << 4096u << QStringLiteral("Ctrl+Return");
    QTest::newRow("caps lock adds nothing") << 11u << (command | option | capsLock) << 2304u << QStringLiteral("Alt+Super+B");
    QTest::newRow("device-dependent bits dropped") << 1u << (command | shift | 0x10Au) << 768u << QStringLiteral("Shift+Super+S");
    QTest::newRow("the A key shows the modifiers alone") << 0u << command << 256u << QStringLiteral("Super");
    QTest::newRow("the current combination") << 49u << option << 2048u << QStringLiteral("Alt+Space");
}

void TestHotkeyCapture::savesTheFirstAcceptedKey()
{
    QFETCH(uint, keyCode);
    QFETCH(uint, flags);
    QFETCH(uint, modifiers);
    QFETCH(QString, shown);
    HotkeyCapture* capture = startedCapture();
    m_monitor->flagsChanged(flags);
    m_defaults->clearWriteCounts();

    QVERIFY2(!m_monitor->keyDown(keyCode, flags), "the key-down is swallowed");

    // Saved, registered and shown at once; both keys are written even when unchanged.
    QCOMPARE(m_hotkeys->currentKeyCode(), keyCode);
    QCOMPARE(m_hotkeys->currentModifiers(), modifiers);
    QCOMPARE(m_desktopHotkey->attempts().constLast(), FakeGlobalHotkey::Combination(keyCode, modifiers));
    QCOMPARE(m_defaults->writeCount(keyCodeKey), 1);
    QCOMPARE(m_defaults->writeCount(modifiersKey), 1);
    QCOMPARE(m_defaults->values().value(modifiersKey).toLongLong(), qint64(modifiers));
    QCOMPARE(capture->displayString(), shown);

    // The stop follows on the next turn of the event loop, not inside the handler.
    QVERIFY(capture->isRecording());
    QVERIFY(m_hotkeys->isPaused());
    QTRY_VERIFY(!capture->isRecording());
    verifyIdle(capture);
    QCOMPARE(m_desktopHotkey->attempts().size(), 2);
}

void TestHotkeyCapture::theKeyFilterOfEachField_data()
{
    QTest::addColumn<HotkeyCapture::KeyFilter>("filter");
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("saved");

    const auto settings = HotkeyCapture::SkipModifierKeysWhileModifierHeld;
    const auto onboarding = HotkeyCapture::SkipModifierKeys;
    QTest::newRow("settings: shift key with shift held") << settings << 56u << shift << false;
    QTest::newRow("settings: command key with command held") << settings << 55u << command << false;
    QTest::newRow("settings: right control with option held") << settings << 62u << option << false;
    QTest::newRow("settings: shift key alone") << settings << 56u << 0u << true;
    QTest::newRow("settings: right command alone") << settings << 54u << 0u << true;
    QTest::newRow("settings: right control with caps lock") << settings << 62u << capsLock << true;
    QTest::newRow("settings: fn key is no modifier key") << settings << 63u << command << true;
    QTest::newRow("onboarding: shift key with shift held") << onboarding << 56u << shift << false;
    QTest::newRow("onboarding: shift key alone") << onboarding << 56u << 0u << false;
    QTest::newRow("onboarding: right control alone") << onboarding << 62u << 0u << false;
    QTest::newRow("onboarding: right command alone") << onboarding << 54u << 0u << false;
    QTest::newRow("onboarding: fn key is no modifier key") << onboarding << 63u << 0u << true;
    QTest::newRow("onboarding: bare Esc") << onboarding << 53u << 0u << true;
    QTest::newRow("onboarding: Super+B") << onboarding << 11u << command << true;
}

void TestHotkeyCapture::theKeyFilterOfEachField()
{
    QFETCH(HotkeyCapture::KeyFilter, filter);
    QFETCH(uint, keyCode);
    QFETCH(uint, flags);
    QFETCH(bool, saved);
    HotkeyCapture* capture = startedCapture(filter);

    QVERIFY2(!m_monitor->keyDown(keyCode, flags), "swallowed either way");
    QTest::qWait(0);
    if (saved) {
        QCOMPARE(m_hotkeys->currentKeyCode(), keyCode);
        verifyIdle(capture);
        return;
    }
    // Skipped: nothing stored, still listening, and the next key is the one saved.
    QCOMPARE(m_desktopHotkey->attempts().size(), 1);
    QCOMPARE(m_defaults->writeCount(keyCodeKey), 0);
    QVERIFY(capture->isRecording());
    QVERIFY(m_hotkeys->isPaused());
    QCOMPARE(m_monitor->monitorCount(), 1);
    m_monitor->keyDown(11, flags);
    QCOMPARE(m_hotkeys->currentKeyCode(), 11u);
    QTRY_VERIFY(!capture->isRecording());
}

void TestHotkeyCapture::aSecondClickStopsWithoutAChange()
{
    HotkeyCapture* capture = startedCapture();
    m_monitor->flagsChanged(command);
    capture->toggleRecording();

    verifyIdle(capture);
    QCOMPARE(m_defaults->writeCount(keyCodeKey), 0);
    QCOMPARE(m_desktopHotkey->attempts().size(), 1);
    QCOMPARE(capture->displayString(), QStringLiteral("Alt+Space"));
    // Keys go to the window again.
    QVERIFY(m_monitor->keyDown(11, command));
}

void TestHotkeyCapture::pausesTheGlobalHotkeyWhileListening()
{
    int presses = 0;
    m_hotkeys->setOnHotkeyPressed([&] { ++presses; });
    HotkeyCapture* capture = startedCapture();
    QVERIFY(m_hotkeys->isPaused());
    m_desktopHotkey->press();
    m_desktopHotkey->release();
    QTest::qWait(0);
    QCOMPARE(presses, 0);

    capture->toggleRecording();
    QVERIFY(!m_hotkeys->isPaused());
    m_desktopHotkey->press();
    QTRY_COMPARE(presses, 1);
}

void TestHotkeyCapture::leavingTheScreenStopsListening_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the field is hidden") << QStringLiteral("hide field");
    QTest::newRow("a parent is hidden (another tab)") << QStringLiteral("hide parent");
    QTest::newRow("the window closes") << QStringLiteral("close window");
    QTest::newRow("the field is discarded (another step)") << QStringLiteral("destroy");
}

void TestHotkeyCapture::leavingTheScreenStopsListening()
{
    QFETCH(QString, how);
    auto* tab = new QQuickItem(m_window->contentItem());
    QPointer<HotkeyCapture> capture = new HotkeyCapture(tab);
    capture->toggleRecording();
    m_monitor->flagsChanged(shift);
    QVERIFY(m_hotkeys->isPaused());

    if (how == QLatin1String("hide field"))
        capture->setVisible(false);
    else if (how == QLatin1String("hide parent"))
        tab->setVisible(false);
    else if (how == QLatin1String("close window"))
        m_window->close();
    else
        delete capture;

    QVERIFY(!m_hotkeys->isPaused());
    QCOMPARE(m_monitor->monitorCount(), 0);
    QCOMPARE(m_desktopHotkey->attempts().size(), 1);
    QCOMPARE(m_defaults->writeCount(keyCodeKey), 0);
    if (capture) {
        QVERIFY(!capture->isRecording());
        QVERIFY(!capture->isOnScreen());
    }
}

void TestHotkeyCapture::withoutAMonitorItListensUntilClickedAgain()
{
    m_monitor->setProperty("refusesMonitors", true);
    HotkeyCapture* capture = startedCapture();
    QVERIFY(capture->isRecording());
    QVERIFY(m_hotkeys->isPaused());
    QVERIFY(m_monitor->keyDown(11, command));
    QTest::qWait(0);
    QVERIFY(capture->isRecording());

    capture->toggleRecording();
    verifyIdle(capture);
}

void TestHotkeyCapture::showsTheHotkeyTheServiceHolds()
{
    // A combination the desktop refuses is not kept: the field shows what the service holds.
    m_desktopHotkey->refuse(11, 256);
    HotkeyCapture* capture = startedCapture();
    m_monitor->keyDown(11, command);
    QCOMPARE(capture->displayString(), QStringLiteral("Alt+Space"));
    QTRY_VERIFY(!capture->isRecording());

    // A change made elsewhere (the other field) shows too.
    m_hotkeys->updateHotkey(12, 4096);
    QCOMPARE(capture->displayString(), QStringLiteral("Ctrl+Q"));
}

PARLOVA_TEST_MAIN(TestHotkeyCapture)

#include "tst_hotkeycapture.moc"

// The Qt backend of the key-event monitor: real key events, as the X server numbers the keys,
// reach the monitors in the stored form's terms before the window, and only while one listens.
#include "Platform/Linux/QtKeyEventMonitor.h"
#include "TestMain.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <X11/keysym.h>

namespace {
// A window that counts the key events it gets.
class KeyWindow : public QWindow {
public:
    int keyEvents = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyEvents; }
    void keyReleaseEvent(QKeyEvent*) override { ++keyEvents; }
};

// X keycodes of an evdev server (Linux input code + 8).
constexpr quint32 xB = 56, xSpace = 65, xEscape = 9, xF1 = 67, xShiftL = 50, xAltR = 108, xSuperL = 133,
                  xControlL = 37, xKeypad1 = 87, xMute = 121;
} // namespace

Q_DECLARE_METATYPE(QEvent::Type)

class TestQtKeyEventMonitor : public QObject {
    Q_OBJECT

private slots:
    void translatesKeyEventsBeforeTheWindow_data();
    void translatesKeyEventsBeforeTheWindow();
    void aPassedEventReachesTheWindow();
    void nothingIsWatchedWithoutAMonitor();
    void itemsCopiesOfAnEventAreNotSeenTwice();
    void claimsKeysFromShortcuts();
};

void TestQtKeyEventMonitor::translatesKeyEventsBeforeTheWindow_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("eventType");   // -1: no event for the monitors
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<quint32>("flags");

    const auto press = QEvent::KeyPress;
    const auto release = QEvent::KeyRelease;
    const Qt::KeyboardModifiers none;
    QTest::newRow("Super+Alt+B") << press << int(Qt::Key_B) << (Qt::MetaModifier | Qt::AltModifier) << xB << 10 << 11 << 0x180000u;
    QTest::newRow("Ctrl+Shift+B") << press << int(Qt::Key_B) << (Qt::ControlModifier | Qt::ShiftModifier) << xB << 10 << 11 << 0x60000u;
    QTest::newRow("Space") << press << int(Qt::Key_Space) << none << xSpace << 10 << 49 << 0u;
    QTest::newRow("Esc") << press << int(Qt::Key_Escape) << none << xEscape << 10 << 53 << 0u;
    QTest::newRow("F1") << press << int(Qt::Key_F1) << none << xF1 << 10 << 122 << 0u;
    QTest::newRow("keypad 1") << press << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::KeypadModifier) << xKeypad1 << 10 << 83 << 0x200000u;
    QTest::newRow("left shift down") << press << int(Qt::Key_Shift) << none << xShiftL << 12 << 56 << 0x20000u;
    QTest::newRow("left shift up") << release << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << xShiftL << 12 << 56 << 0u;
    QTest::newRow("right alt down with shift") << press << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::ShiftModifier) << xAltR << 12 << 61 << 0xA0000u;
    QTest::newRow("super down") << press << int(Qt::Key_Super_L) << none << xSuperL << 12 << 55 << 0x100000u;
    QTest::newRow("control up, option still held") << release << int(Qt::Key_Control) << (Qt::ControlModifier | Qt::AltModifier) << xControlL << 12 << 59 << 0x80000u;
    QTest::newRow("a letter going up") << release << int(Qt::Key_B) << none << xB << -1 << 0 << 0u;
    QTest::newRow("a key the stored form cannot name") << press << int(Qt::Key_VolumeMute) << none << xMute << -1 << 0 << 0u;
}

void TestQtKeyEventMonitor::translatesKeyEventsBeforeTheWindow()
{
    QFETCH(QEvent::Type, type);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(int, eventType);
    QFETCH(int, keyCode);
    QFETCH(quint32, flags);

    KeyWindow window;
    QtKeyEventMonitor monitor;
    QList<KeyboardEvent> seen;
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask | KeyEventMonitor::flagsChangedMask, [&](const KeyboardEvent& event) {
        seen.append(event);
        return false;
    });

    QKeyEvent event(type, key, modifiers, scanCode, 0, 0);
    QCoreApplication::sendEvent(&window, &event);

    if (eventType < 0) {
        QVERIFY(seen.isEmpty());
        QCOMPARE(window.keyEvents, 1);
        return;
    }
    QCOMPARE(seen.size(), 1);
    QCOMPARE(int(seen[0].type), eventType);
    QCOMPARE(int(seen[0].keyCode), keyCode);
    QCOMPARE(seen[0].modifierFlags, flags);
    QCOMPARE(window.keyEvents, 0);
}

void TestQtKeyEventMonitor::aPassedEventReachesTheWindow()
{
    KeyWindow window;
    QtKeyEventMonitor monitor;
    int flagChanges = 0;
    // Only modifier changes are asked for: key-downs pass untouched.
    monitor.addLocalMonitor(KeyEventMonitor::flagsChangedMask, [&](const KeyboardEvent&) { return ++flagChanges, true; });

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, xB, 0, 0);
    QCoreApplication::sendEvent(&window, &letter);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, xShiftL, 0, 0);
    QCoreApplication::sendEvent(&window, &shift);

    QCOMPARE(flagChanges, 1);
    QCOMPARE(window.keyEvents, 2);
}

void TestQtKeyEventMonitor::nothingIsWatchedWithoutAMonitor()
{
    KeyWindow window;
    QtKeyEventMonitor monitor;
    int seen = 0;
    const auto token = monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyboardEvent&) { return ++seen, false; });
    QVERIFY(token);
    monitor.removeMonitor(*token);

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, xB, 0, 0);
    QCoreApplication::sendEvent(&window, &letter);
    QCOMPARE(seen, 0);
    QCOMPARE(window.keyEvents, 1);
}

void TestQtKeyEventMonitor::itemsCopiesOfAnEventAreNotSeenTwice()
{
    QtKeyEventMonitor monitor;
    int seen = 0;
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyboardEvent&) { return ++seen, true; });

    QObject item;
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, xB, 0, 0);
    QCoreApplication::sendEvent(&item, &letter);
    QCOMPARE(seen, 0);
}

void TestQtKeyEventMonitor::claimsKeysFromShortcuts()
{
    QtKeyEventMonitor monitor;
    QObject focusItem;
    QKeyEvent before(QEvent::ShortcutOverride, Qt::Key_W, Qt::ControlModifier, 25 + 8, 0, 0);
    before.ignore();
    QCoreApplication::sendEvent(&focusItem, &before);
    QVERIFY2(!before.isAccepted(), "left alone while nothing listens");

    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [](const KeyboardEvent&) { return false; });
    QKeyEvent during(QEvent::ShortcutOverride, Qt::Key_W, Qt::ControlModifier, 25 + 8, 0, 0);
    during.ignore();
    QCoreApplication::sendEvent(&focusItem, &during);
    QVERIFY(during.isAccepted());
}

PARLOVA_TEST_MAIN(TestQtKeyEventMonitor)

#include "tst_qtkeyeventmonitor.moc"

// The pill window's placement rule and its life: created once, placed at every show, never
// focusable, and the log lines of each step.
#include "Core/AppState.h"
#include "Platform/Fake/FakeWindowSystem.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "Platform/Linux/LinuxWindowSystem.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "Views/RecordingPillWindowController.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

Q_DECLARE_METATYPE(TranscriptionState)

namespace {

// A desktop that puts the windows on screen and takes them off, as the real one does.
class ShowingWindowSystem : public FakeWindowSystem {
public:
    void orderFront(QWindow* window) override
    {
        FakeWindowSystem::orderFront(window);
        window->show();
    }
    void orderOut(QWindow* window) override
    {
        FakeWindowSystem::orderOut(window);
        window->hide();
    }
};

// The names of the timers and animations in the window's content that are running.
QStringList runningInside(QQuickWindow* window)
{
    QStringList running;
    for (QObject* object : window->contentItem()->findChildren<QObject*>()) {
        const QVariant value = object->property("running");
        if (value.isValid() && value.toBool())
            running.append(QStringLiteral("%1 %2").arg(object->metaObject()->className(), object->objectName()));
    }
    return running;
}

} // namespace

class TestRecordingPillWindow : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void firstShowCreatesTheWindowAndLaterShowsReuseIt();
    void everyShowPlacesTheWindowAfresh();
    void withoutAScreenTheWindowIsShownWhereItWas();
    void hideWithoutAWindowOnlyLogs();
    void floatingWindowsNeverTakeTheFocus();
    void nothingRunsWhileThePillIsHidden_data();
    void nothingRunsWhileThePillIsHidden();
};

void TestRecordingPillWindow::placement_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("origin");

    // A 1440 by 875 visible frame; the pill is 260 by 48 and its bottom edge sits 50 above the pointer.
    const QRect frame(0, 0, 1440, 875);
    QTest::newRow("centred above the pointer") << QPoint(500, 575) << frame << QPoint(370, 477);
    QTest::newRow("pointer near the top edge") << QPoint(500, 20) << frame << QPoint(370, 10);
    QTest::newRow("pointer at the left edge") << QPoint(0, 575) << frame << QPoint(10, 477);
    QTest::newRow("pointer at the right edge") << QPoint(1439, 575) << frame << QPoint(1170, 477);
    QTest::newRow("pointer at the bottom edge") << QPoint(700, 874) << frame << QPoint(570, 776);
    // A frame that does not start at the origin: a panel on top, a second screen on the left.
    QTest::newRow("panel on top") << QPoint(500, 40) << QRect(0, 32, 1280, 768) << QPoint(370, 42);
    QTest::newRow("screen left of the primary") << QPoint(-1900, 500) << QRect(-1920, 0, 1920, 1080)
                                                << QPoint(-1910, 402);
    // Too small for the pill and its margins: the left and the bottom margins win.
    QTest::newRow("narrow frame") << QPoint(100, 500) << QRect(0, 0, 200, 875) << QPoint(10, 402);
    QTest::newRow("low frame") << QPoint(500, 10) << QRect(0, 0, 1440, 50) << QPoint(370, -8);
}

void TestRecordingPillWindow::placement()
{
    QFETCH(QPoint, pointer);
    QFETCH(QRect, frame);
    QFETCH(QPoint, origin);
    QCOMPARE(RecordingPillWindowController::windowOrigin(pointer, RecordingPillWindowController::windowSize, frame),
             origin);
}

void TestRecordingPillWindow::firstShowCreatesTheWindowAndLaterShowsReuseIt()
{
    MemoryUserDefaults defaults;
    AppState appState(defaults);
    FakeWindowSystem windows;
    RecordingPillWindowController controller(windows, nullptr);
    QVERIFY(!controller.window());

    StdoutCapture out;
    controller.show(appState);
    QQuickWindow* window = controller.window();
    QVERIFY(window);
    QVERIFY(controller.hide());
    controller.show(appState);
    controller.hide();
    const QByteArray log = out.text();

    QCOMPARE(controller.window(), window);
    QCOMPARE(window->size(), QSize(260, 48));
    QCOMPARE(windows.floatingWindows.size(), 1);
    QCOMPARE(windows.orderFrontCount, 2);
    QCOMPARE(windows.orderOutCount, 2);
    QCOMPARE(log.count("[RecordingPill] Window created\n"), 1);
    QCOMPARE(log.count("[RecordingPill] Window shown at "), 2);
    QCOMPARE(log.count("[RecordingPill] Window hidden\n"), 2);
    // Created before the first show, hidden after each.
    QVERIFY(log.indexOf("Window created") < log.indexOf("Window shown at"));
}

void TestRecordingPillWindow::everyShowPlacesTheWindowAfresh()
{
    MemoryUserDefaults defaults;
    AppState appState(defaults);
    FakeWindowSystem windows;
    RecordingPillWindowController controller(windows, nullptr);

    windows.pointer = QPoint(500, 575);
    StdoutCapture out;
    controller.show(appState);
    QCOMPARE(controller.window()->position(), QPoint(370, 477));
    controller.hide();
    windows.pointer = QPoint(800, 300);
    controller.show(appState);
    QCOMPARE(controller.window()->position(), QPoint(670, 202));

    const QByteArray log = out.text();
    QVERIFY2(log.contains("[RecordingPill] Window shown at QRect(370,477 260x48)\n"), log.constData());
    QVERIFY2(log.contains("[RecordingPill] Window shown at QRect(670,202 260x48)\n"), log.constData());
}

void TestRecordingPillWindow::withoutAScreenTheWindowIsShownWhereItWas()
{
    MemoryUserDefaults defaults;
    AppState appState(defaults);
    FakeWindowSystem windows;
    windows.frame.reset();
    RecordingPillWindowController controller(windows, nullptr);

    StdoutCapture out;
    controller.show(appState);
    const QByteArray log = out.text();

    QCOMPARE(controller.window()->position(), QPoint(0, 0));
    QCOMPARE(windows.frontWindow.data(), controller.window());
    QVERIFY(log.contains("[RecordingPill] ERROR: No screen available\n"));
    QVERIFY(log.indexOf("No screen available") < log.indexOf("Window shown at QRect(0,0 260x48)"));
}

void TestRecordingPillWindow::hideWithoutAWindowOnlyLogs()
{
    FakeWindowSystem windows;
    RecordingPillWindowController controller(windows, nullptr);
    StdoutCapture out;
    QVERIFY(!controller.hide());
    QCOMPARE(out.text(), QByteArray("[RecordingPill] Window hidden\n"));
    QCOMPARE(windows.orderOutCount, 0);
}

void TestRecordingPillWindow::floatingWindowsNeverTakeTheFocus()
{
    LinuxWindowSystem windows;
    QWindow window;
    windows.makeFloating(&window);
    const Qt::WindowFlags flags = window.flags();
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!window.isActive());
}

void TestRecordingPillWindow::nothingRunsWhileThePillIsHidden_data()
{
    QTest::addColumn<TranscriptionState>("state");
    QTest::addColumn<bool>("realtime");

    // The state the pill is left in when it goes off screen: the controller hides it once idle,
    // but the content must not depend on that.
    QTest::newRow("idle, batch") << TranscriptionState::idle << false;
    QTest::newRow("idle, realtime") << TranscriptionState::idle << true;
    QTest::newRow("listening, realtime") << TranscriptionState::listening << true;
    QTest::newRow("transcribing, realtime") << TranscriptionState::transcribing << true;
}

void TestRecordingPillWindow::nothingRunsWhileThePillIsHidden()
{
    QFETCH(TranscriptionState, state);
    QFETCH(bool, realtime);

    MemoryUserDefaults defaults;
    AppState appState(defaults);
    appState.setEnableRealtimeStreaming(realtime);
    ShowingWindowSystem windows;
    RecordingPillWindowController controller(windows, nullptr);

    StdoutCapture out;
    for (int round = 1; round <= 2; ++round) {
        appState.setTranscriptionState(TranscriptionState::listening);
        appState.setAudioLevel(0.8f);
        appState.setPartialTranscript(QStringLiteral("Hello world"));
        controller.show(appState);
        QQuickWindow* window = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // On screen, the cursor blinks.
        QTRY_VERIFY(!runningInside(window).filter(QStringLiteral("QQmlTimer")).isEmpty());

        appState.setTranscriptionState(state);
        appState.setAudioLevel(0);
        appState.setPartialTranscript(QString());
        controller.hide();
        QVERIFY(!window->isVisible());
        // The animations started by the last changes are short; after them nothing may be left.
        QTRY_VERIFY2(runningInside(window).isEmpty(), qPrintable(runningInside(window).join(", ")));
        QTest::qWait(600);
        QVERIFY2(runningInside(window).isEmpty(), qPrintable(runningInside(window).join(", ")));
    }
}

PARLOVA_TEST_MAIN(TestRecordingPillWindow)
#include "tst_recordingpillwindow.moc"

// The recording pill on a real X server: it floats just above the pointer, is marked for every
// workspace and as unable to take the input focus, and showing it leaves the focus with the
// window that has it.
#include "Core/AppState.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "Platform/Platform.h"
#include "Platform/WindowSystem.h"
#include "TestMain.h"
#include "Views/RecordingPillWindowController.h"

#include <QProcess>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "DesktopTools.h"

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {

QString focusedWindow()
{
    return run("xdotool", {"getwindowfocus"});
}

QString xprop(QWindow* window, const QString& name)
{
    return run("xprop", {"-id", QString::number(window->winId()), name});
}

} // namespace

class TestRecordingPill : public QObject {
    Q_OBJECT

private slots:
    void thePillFloatsWithoutTakingTheFocus()
    {
        // A window of ours that holds the focus, as the dictation's target would.
        QWindow target;
        target.setTitle("pill focus target");
        target.setGeometry(100, 100, 400, 300);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        run("xdotool", {"windowfocus", "--sync", QString::number(target.winId())});
        QTRY_COMPARE(focusedWindow(), QString::number(target.winId()));

        run("xdotool", {"mousemove", "--sync", "640", "500"});
        MemoryUserDefaults defaults;
        AppState appState(defaults);
        RecordingPillWindowController pill;
        pill.show(appState);
        QQuickWindow* window = pill.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(300);

        QCOMPARE(focusedWindow(), QString::number(target.winId()));
        QCOMPARE(window->geometry(), QRect(510, 402, 260, 48));
        QVERIFY2(xprop(window, "_NET_WM_DESKTOP").endsWith("= 4294967295"), qPrintable(xprop(window, "_NET_WM_DESKTOP")));
        QVERIFY(xprop(window, "_NET_WM_STATE").contains("_NET_WM_STATE_STICKY"));
        QVERIFY(xprop(window, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        QVERIFY(xprop(window, "WM_HINTS").contains("Client accepts input or input focus: False"));

        const QString folder = qEnvironmentVariable("PARLOVA_SHOTS_DIR");
        if (!folder.isEmpty())
            run("import", {"-window", "root", folder + "/pill.png"});

        pill.hide();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(focusedWindow(), QString::number(target.winId()));
    }
};

PARLOVA_TEST_MAIN(TestRecordingPill)
#include "tst_recordingpill.moc"

// The real app on the headless desktop runs once per user and display: a second start exits at
// once with status 0 and leaves everything to the running app, which shows its panel and keeps
// its hotkey and its one tray icon. A process that was killed never blocks the next start.
#include "AppProcess.h"
#include "DesktopTools.h"
#include "DictationApp.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QFile>
#include <QRect>
#include <QTest>

#include <csignal>

namespace {

const QString registeredLine = QStringLiteral("[HotkeyManager] Registered hotkey: Alt+Space");

bool isTrayIcon(QRect r)
{
    return r.width() <= 64 && r.height() <= 64;
}

bool isPanel(QRect r)
{
    return r.width() == 280;
}

// The app's visible tray icons on the desktop, whichever process they belong to.
int trayIcons()
{
    int count = 0;
    const QStringList windows = run("xdotool", {"search", "--onlyvisible", "--class", "^parlova$"})
                                    .split('\n', Qt::SkipEmptyParts);
    for (const QString& window : windows) {
        const auto rect = windowGeometry(window);
        if (rect && isTrayIcon(*rect) && run("xdotool", {"getwindowname", window}) == QLatin1String("Parlova"))
            ++count;
    }
    return count;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { run("xdotool", {"keyup", "alt", "space"}); }
    void aSecondStartHandsOverToTheRunningApp();
    void aKilledAppDoesNotBlockTheNextStart();
};

void TestSingleInstance::aSecondStartHandsOverToTheRunningApp()
{
    DictationApp apps(QStringLiteral(PARLOVA_APP_BINARY));
    AppProcess* first = apps.with(QStringLiteral("Toggle"), false);
    QVERIFY(first);
    QVERIFY2(waitForWindow(first->pid(), "Parlova", isTrayIcon), "no tray icon");
    QVERIFY2(!findWindow(first->pid(), "Parlova", isPanel), "the panel is open before the second start");

    // A second start, as from the application menu: another home, the same user and display.
    AppProcess second;
    second.setSetting("parlova.hasCompletedOnboarding", true);
    second.setSetting("parlova.recordingMode", "Toggle");
    QVERIFY(second.start(QStringLiteral(PARLOVA_APP_BINARY)));
    // As written for it, long before the app could have read it.
    const QByteArray secondSettings = contents(second.settingsFile());
    QVERIFY(!secondSettings.isEmpty());
    QVERIFY2(second.waitForCleanExit(10000), qPrintable(second.ending() + "\n" + second.lines().join('\n')));
    // It exited before it set anything up: no log line, and its store was not even rewritten.
    QCOMPARE(second.lines(), QStringList());
    QCOMPARE(contents(second.settingsFile()), secondSettings);

    // The running app shows itself as a click on its icon would.
    QVERIFY2(waitForWindow(first->pid(), "Parlova", isPanel), "the running app did not show its panel");
    QCOMPARE(trayIcons(), 1);
    QVERIFY(first->isRunning());

    // ...and its hotkey still starts and stops a dictation.
    const qsizetype from = first->lines().size();
    QVERIFY(runToEnd("xdotool", {"key", "alt+space"}));
    QVERIFY2(first->waitForLine("[Dictation] Started recording", from) >= 0, qPrintable(first->lines().join('\n')));
    QVERIFY(runToEnd("xdotool", {"key", "alt+space"}));
    QVERIFY2(first->waitForLine("[Dictation] Stopped recording", from) >= 0,
             qPrintable(first->lines().join('\n')));
    QVERIFY(first->linesStartingWith("[HotkeyManager] Failed to register hotkey").isEmpty());

    apps.stop();
}

void TestSingleInstance::aKilledAppDoesNotBlockTheNextStart()
{
    {
        AppProcess killed;
        killed.setSetting("parlova.hasCompletedOnboarding", true);
        QVERIFY(killed.start(QStringLiteral(PARLOVA_APP_BINARY)));
        QVERIFY(killed.waitForLine(registeredLine) >= 0);
        QVERIFY(waitForWindow(killed.pid(), "Parlova", isTrayIcon));
        ::kill(pid_t(killed.pid()), SIGKILL);
        QVERIFY(!killed.waitForCleanExit(10000));
        QVERIFY(!killed.isRunning());
    }
    QTRY_COMPARE_WITH_TIMEOUT(trayIcons(), 0, 10000);

    AppProcess next;
    next.setSetting("parlova.hasCompletedOnboarding", true);
    QVERIFY(next.start(QStringLiteral(PARLOVA_APP_BINARY)));
    QVERIFY2(next.waitForLine(registeredLine) >= 0, qPrintable(next.lines().join('\n') + next.errors()));
    QVERIFY2(waitForWindow(next.pid(), "Parlova", isTrayIcon), "no tray icon after the killed one");
    QVERIFY(next.isRunning());
    QVERIFY2(next.terminate(), qPrintable(next.ending() + "\n" + next.lines().join('\n')));
}

PARLOVA_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

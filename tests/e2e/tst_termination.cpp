// The real app on the headless desktop ends the same way through "Quit" in its panel, SIGINT and
// SIGTERM: dictation is torn down exactly once (one model unload) and the process exits with
// status 0. A hotkey held at the end gives the keyboard back, with its key's auto-repeat on; and
// should the app be killed while it holds the key's auto-repeat off, its next start gives it back.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "AppProcess.h"
#include "DictationApp.h"
#include "KeyRepeat.h"
#include "KeyboardGrab.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "DesktopTools.h"
#include "TextTarget.h"

#include <csignal>
#include <optional>

namespace {

const QString registeredLine = QStringLiteral("[HotkeyManager] Registered hotkey: Alt+Space");
const QString unloadLine = QStringLiteral("[WhisperManager] unloadModel called. Context exists: false");

// Starts the app past onboarding, in toggle mode and with the model in place of the default
// preset's, and presses the hotkey once the model is loaded: true once the app records.
bool startRecording(AppProcess& app, const QString& model, bool realtime = false)
{
    app.setSetting(QStringLiteral("parlova.hasCompletedOnboarding"), true);
    app.setSetting(QStringLiteral("parlova.recordingMode"), QStringLiteral("Toggle"));
    app.setSetting(QStringLiteral("parlova.requireTextFieldFocus"), false);
    app.setSetting(QStringLiteral("parlova.enableRealtimeStreaming"), realtime);
    if (!app.addModel(testModelsDir() + '/' + model, "ggml-small.bin") || !app.start(QStringLiteral(PARLOVA_APP_BINARY))
        || app.waitForLine("[WhisperContext] Model loaded: ", 0, hangGuardMs) < 0)
        return false;
    run("xdotool", {"key", "alt+space"});
    return app.waitForLine(realtime ? QStringLiteral("[Dictation] Started recording with realtime streaming")
                                    : QStringLiteral("[Dictation] Started recording in batch mode")) >= 0;
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        run("xdotool", {"keyup", "alt", "space"});
        // The X server keeps a key's auto-repeat off after its client died: a failed test must not
        // leave Space silent for every later one.
        restoreKeyRepeat("space");
    }
    void everyWayOutTearsDownOnce_data();
    void everyWayOutTearsDownOnce();
    void theNextStartGivesBackTheRepeatOfAKilledApp();
    void quittingWhileATranscriptionRunsEndsCleanly_data();
    void quittingWhileATranscriptionRunsEndsCleanly();
    void theSoundServerConnectionsEndBeforeTheProcessExits();
};

void TestTermination::everyWayOutTearsDownOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("hotkeyHeld");

    QTest::newRow("Quit in the panel") << QStringLiteral("quit") << false;
    QTest::newRow("SIGINT") << QStringLiteral("SIGINT") << false;
    QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM") << false;
    QTest::newRow("SIGTERM and SIGINT at once") << QStringLiteral("SIGTERM+SIGINT") << false;
    // The app holds the keyboard while the hotkey's keys are down; the X server would keep a key
    // whose auto-repeat it turned off that way for the rest of the session.
    QTest::newRow("Quit in the panel, hotkey held") << QStringLiteral("quit") << true;
    QTest::newRow("SIGINT, hotkey held") << QStringLiteral("SIGINT") << true;
    QTest::newRow("SIGTERM, hotkey held") << QStringLiteral("SIGTERM") << true;
}

void TestTermination::everyWayOutTearsDownOnce()
{
    QFETCH(QString, how);
    QFETCH(bool, hotkeyHeld);
    QCOMPARE(keyboardsNotRepeating("space"), QStringList());

    // A user who has been through onboarding, without any model.
    AppProcess app;
    app.setSetting(QStringLiteral("parlova.hasCompletedOnboarding"), true);
    app.setSetting(QStringLiteral("parlova.requireTextFieldFocus"), false);
    QVERIFY(app.start(QStringLiteral(PARLOVA_APP_BINARY)));
    const qint64 pid = app.pid();
    const auto lines = [&] { return app.lines(); };

    QVERIFY2(QTest::qWaitFor([&] { return lines().contains(registeredLine); }, 10000), qPrintable(lines().join('\n')));
    const auto icon = waitForWindow(pid, "Parlova", [](QRect r) { return r.width() <= 64 && r.height() <= 64; });
    QVERIFY2(icon, "no tray icon");
    // Past the launch's onboarding check.
    QTest::qWait(800);
    if (hotkeyHeld) {
        run("xdotool", {"keydown", "alt+space"});
        QTRY_VERIFY(keyboardGrabbedElsewhere());
    }

    if (how == QLatin1String("quit")) {
        click(icon->center());
        const auto panel = waitForWindow(pid, "Parlova", [](QRect r) { return r.width() == 280; });
        QVERIFY2(panel, "no panel after a click on the icon");
        QTest::qWait(500);
        // "Quit" is the last button of the footer, at its lower right corner.
        click(QPoint(panel->x() + panel->width() - 26, panel->y() + panel->height() - 20));
    } else {
        for (const QString& name : how.split('+'))
            ::kill(pid, name == QLatin1String("SIGINT") ? SIGINT : SIGTERM);
    }

    QVERIFY2(app.waitForCleanExit(), "the app did not end cleanly");
    const QStringList all = lines();
    QCOMPARE(all.count(registeredLine), 1);
    QVERIFY2(all.count(unloadLine) == 1, qPrintable(all.join('\n')));
    QCOMPARE(keyboardsNotRepeating("space"), QStringList());
    QVERIFY(!keyboardGrabbedElsewhere());
}

// Realtime, Hold to Talk, into a field the app pastes into: the app hands the keyboard back for its
// paste keys and switches off the hotkey key's auto-repeat while the user still holds it. Killed
// then, it can give nothing back; the X server keeps the repeat off for the rest of the session,
// so the app's next start must give it back.
void TestTermination::theNextStartGivesBackTheRepeatOfAKilledApp()
{
    QCOMPARE(keyboardsNotRepeating("space"), QStringList());
    QTemporaryDir dir;
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    QVERIFY(runToEnd("espeak-ng", {"-w", speech, "Hello world, this is a dictation test."}));
    DictationApp apps(QStringLiteral(PARLOVA_APP_BINARY));
    AppProcess* app = apps.with(QStringLiteral("Hold to Talk"), true);
    QVERIFY(app);
    TextTarget target(TextTarget::Toolkit::gtk, {});
    target.keepOffTheAccessibilityBus();
    QVERIFY2(target.start(), qPrintable(target.errors()));

    qsizetype from = app->lines().size();
    run("xdotool", {"keydown", "alt+space"});
    QVERIFY(app->waitForLine("[Dictation] Started recording with realtime streaming", from) >= 0);
    QProcess player;
    player.start("paplay", {speech});
    QVERIFY(app->waitForLine("[Dictation] Streaming start: 'Hello world.' (12 chars)", from, hangGuardMs) >= 0);
    QVERIFY2(target.waitForText(QStringLiteral("Hello world.")), qPrintable(target.history().join(" | ")));
    // What the app left switched off, for the failure message.
    const QStringList offWhileHeld = keyboardsNotRepeating("space");

    ::kill(pid_t(app->pid()), SIGKILL);
    QTRY_VERIFY(!app->isRunning());
    run("xdotool", {"keyup", "alt", "space"});
    player.kill();
    player.waitForFinished(2000);

    from = app->lines().size();
    QVERIFY(app->startAgain(QStringLiteral(PARLOVA_APP_BINARY)));
    QVERIFY2(app->waitForLine(registeredLine, from) >= 0, qPrintable(app->lines().mid(from).join('\n')));
    const QStringList silent = keyboardsNotRepeating("space");
    QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("Space does not repeat on: %1 (off while held: %2)")
                                              .arg(silent.join(", "), offWhileHeld.join(", "))));
    apps.stop();
}

// The engine's thread still decodes when the app quits, in the final transcription or in a
// streaming pass while the user speaks; the process must not tear down under it.
void TestTermination::quittingWhileATranscriptionRunsEndsCleanly_data()
{
    QTest::addColumn<bool>("realtime");
    QTest::newRow("final transcription") << false;
    QTest::newRow("streaming pass") << true;
}

void TestTermination::quittingWhileATranscriptionRunsEndsCleanly()
{
    QFETCH(bool, realtime);
    AppProcess app;
    // A random model: it decodes to its token limit, for seconds.
    QVERIFY2(startRecording(app, "random-tiny.bin", realtime), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
    // The virtual microphone's first samples take a moment to arrive; in realtime mode a pass
    // starts once 1.5 s of them are in.
    QTest::qWait(3000);
    if (!realtime) {
        run("xdotool", {"key", "alt+space"});
        QVERIFY2(app.waitForLine("[WhisperContext] Transcribing ") >= 0, qPrintable(app.lines().join('\n')));
    }

    QVERIFY2(app.terminate(), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
}

// The audio libraries' connections to the sound server run threads of their own; a library that
// disconnects one in its teardown at exit, under that thread, aborts the process now and then.
// The probe notes any connection still disconnected after main() returned.
void TestTermination::theSoundServerConnectionsEndBeforeTheProcessExits()
{
    QTemporaryDir probeDir;
    const QString probeLog = probeDir.filePath(QStringLiteral("exit-probe.log"));
    AppProcess app;
    app.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(PARLOVA_EXIT_PROBE));
    app.setEnvironment(QStringLiteral("PARLOVA_EXIT_PROBE_LOG"), probeLog);
    // A dictation first, so that the microphone and the feedback sounds have been used.
    QVERIFY2(startRecording(app, "hello-en.bin"), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
    QTest::qWait(1000);
    run("xdotool", {"key", "alt+space"});
    QVERIFY2(app.waitForLine("[Dictation] Stopped recording") >= 0, qPrintable(app.lines().join('\n')));

    QVERIFY2(app.terminate(), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
    QFile log(probeLog);
    QVERIFY2(!log.exists(), log.open(QIODevice::ReadOnly) ? log.readAll().constData() : "");
}

PARLOVA_TEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"

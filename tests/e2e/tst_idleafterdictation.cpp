// The real app on the headless desktop goes quiet again once a dictation is over: with the pill
// hidden, no timer or animation of its own keeps waking it up. Measured as the wake-ups (context
// switches) of all its threads over a span of idle, which timers drive and a busy machine does not
// add to.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "AppProcess.h"
#include "DesktopTools.h"
#include "ProcessActivity.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TextTarget.h"

namespace {

constexpr int idleSeconds = 3;
// An idle app wakes up a handful of times in that span (the sound server's threads); a timer
// or animation left running wakes it 60 times a second.
constexpr qint64 mostWakeUps = 20;

// The app's wake-ups over the idle span; the test itself sleeps, so that it drives nothing.
ProcessActivity idleSpan(qint64 pid)
{
    const ProcessActivity before = ProcessActivity::sample(pid);
    QThread::sleep(idleSeconds);
    return ProcessActivity::sample(pid).since(before);
}

} // namespace

class TestIdleAfterDictation : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { run("xdotool", {"keyup", "alt", "space"}); }

    void theAppGoesQuietAfterADictation_data()
    {
        QTest::addColumn<bool>("realtime");
        QTest::newRow("batch") << false;
        QTest::newRow("realtime") << true;
    }

    void theAppGoesQuietAfterADictation()
    {
        QFETCH(bool, realtime);
        QTemporaryDir dir;
        const QString speech = dir.filePath("speech.wav");
        run("espeak-ng", {"-w", speech, "Hello world."});
        QVERIFY(QFile::exists(speech));

        AppProcess app;
        app.setSetting("parlova.hasCompletedOnboarding", true);
        app.setSetting("parlova.recordingMode", "Hold to Talk");
        app.setSetting("parlova.enableRealtimeStreaming", realtime);
        QVERIFY(app.addModel(testModelsDir() + "/hello-en.bin", "ggml-small.bin"));
        QVERIFY(app.start(PARLOVA_APP_BINARY));
        QVERIFY(app.waitForLine("[WhisperContext] Model loaded: ", 0, hangGuardMs) >= 0);
        TextTarget target(TextTarget::Toolkit::qt, {});
        QVERIFY2(target.start(), qPrintable(target.errors()));

        const ProcessActivity before = idleSpan(app.pid());

        run("xdotool", {"keydown", "alt+space"});
        QVERIFY(app.waitForLine("[Dictation] Started recording") >= 0);
        QProcess player;
        player.start("paplay", {speech});
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        run("xdotool", {"keyup", "alt+space"});
        QVERIFY(target.waitForText(QStringLiteral("Hello world."), hangGuardMs));
        QVERIFY(app.waitForLine("[RecordingPill] Window hidden") >= 0);
        // The dictation's one-shot work (the pill's last fade, the clipboard's restore) ends first.
        QTest::qWait(1500);

        const ProcessActivity after = idleSpan(app.pid());
        QVERIFY2(after.totalSwitches() <= mostWakeUps,
                 qPrintable(QStringLiteral("%1 wake-ups in %2 s after the dictation (%3 before): %4")
                                .arg(after.totalSwitches())
                                .arg(idleSeconds)
                                .arg(before.totalSwitches())
                                .arg(after.busiestThreads().join(", "))));
        QVERIFY(app.terminate());
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestIdleAfterDictation)
#include "tst_idleafterdictation.moc"

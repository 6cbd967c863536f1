// Whole dictations with the real app on the headless desktop into fields that are no plain text
// entry: a VTE terminal running bash, which pastes with Ctrl+Shift+V as terminal applications do,
// and editable text that reports a role outside the text roles (a GTK text view that calls itself a
// paragraph, a WebKitGTK contenteditable page). The hotkey is pressed with xdotool, speech played
// into the virtual microphone and the scripted model transcribes "Hello world.".
#include "AppProcess.h"
#include "DesktopTools.h"
#include "DictationApp.h"
#include "TestSupport.h"
#include "TextTarget.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {
using Toolkit = TextTarget::Toolkit;

const QString phrase = QStringLiteral("Hello world.");

// Keeps every core of the machine busy while it lives (or until stop), each busy loop ending by
// itself within a minute should the test be killed. The loops yield somewhat to everything else
// (nice 5): at equal priority the recognizer's worker threads, which wait for one another by
// spinning, were slowed so much that one final transcription took over a minute.
class BusyCores {
public:
    BusyCores() = default;
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    ~BusyCores() { stop(); }

    void start()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto* loop = new QProcess;
            loop->start("timeout", {"60", "nice", "-n", "5", "/bin/sh", "-c", "while :; do :; done"});
            m_loops.append(loop);
        }
    }

    void stop()
    {
        // timeout passes a termination on to its loop; killed itself, it would leave the loop
        // running after the test.
        const QList<QProcess*> loops = std::exchange(m_loops, {});
        for (QProcess* loop : loops)
            loop->terminate();
        for (QProcess* loop : loops) {
            if (!loop->waitForFinished(2000))
                loop->kill();
            loop->waitForFinished(2000);
            delete loop;
        }
    }

private:
    QList<QProcess*> m_loops;
};

} // namespace

class TestDictationTargets : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;
    DictationApp m_apps{PARLOVA_APP_BINARY};

    // Holds the hotkey for the whole speech: the app records it in batch or realtime mode.
    // beforeRelease runs once the speech has been played, while the hotkey is still held.
    void speak(AppProcess* parlova, qsizetype from, bool realtime, const std::function<void()>& beforeRelease = {})
    {
        QVERIFY(runToEnd("xdotool", {"keydown", "alt+space"}));
        QVERIFY2(parlova->waitForLine(realtime ? "[Dictation] Started recording with realtime streaming"
                                               : "[Dictation] Started recording in batch mode",
                                      from) >= 0,
                 qPrintable(parlova->lines().mid(from).join('\n')));
        QProcess player;
        player.start("paplay", {m_speech});
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        if (beforeRelease)
            beforeRelease();
        QVERIFY(runToEnd("xdotool", {"keyup", "alt+space"}));
        QVERIFY(parlova->waitForLine("[Dictation] Final transcription: 'Hello world.'", from, 60000) >= 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_speech = m_dir.filePath("speech.wav");
        QVERIFY(runToEnd("espeak-ng", {"-w", m_speech, "Hello world, this is a dictation test."}));
    }

    void cleanupTestCase() { m_apps.stop(); }

    void cleanup()
    {
        runToEnd("xdotool", {"keyup", "alt", "space"});
        if (QTest::currentTestFailed())
            m_apps.dropAfterFailure();
    }

    // Editable text that reports a role outside the text roles: a GTK text view that calls itself a
    // paragraph, as office suites' body text does, and a WebKitGTK rich editor.
    void dictatesIntoEditableTextOfAnyRole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("paragraph") << "--paragraph";
        QTest::addRow("contenteditable page") << "--webkit";
    }

    void dictatesIntoEditableTextOfAnyRole()
    {
        QFETCH(QString, kind);
        AppProcess* parlova = m_apps.with("Hold to Talk", false);
        QVERIFY(parlova);
        const QString before = QStringLiteral("Note: ");
        TextTarget target(Toolkit::gtk, {kind, "--text", before});
        QVERIFY2(target.start(), qPrintable(target.errors()));

        const qsizetype from = parlova->lines().size();
        speak(parlova, from, false);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(target.waitForText(before + phrase), qPrintable(target.history().join(" | ")));
        QTest::qWait(300);
        QCOMPARE(target.text(), before + phrase);
        QVERIFY(!target.history().contains(before + phrase + phrase));
    }

    // A VTE terminal running bash, in a window that pastes with Ctrl+Shift+V as terminal
    // applications do. The user has typed the start of a command; the dictation completes it and
    // the user's Return runs it. In realtime mode nothing is typed while the user speaks: the
    // final text is pasted once at the end. The same holds with every core of the machine busy,
    // where the terminal is slow to echo; those rows run a few times over.
    void dictatesIntoATerminal_data()
    {
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<bool>("busy");
        for (bool realtime : {false, true}) {
            const char* kind = realtime ? "realtime" : "batch";
            QTest::addRow("%s", kind) << realtime << true << false;
            QTest::addRow("%s, off the accessibility bus", kind) << realtime << false << false;
        }
        for (int run = 1; run <= 3; ++run)
            QTest::addRow("realtime, every core busy, run %d", run) << true << true << true;
        QTest::addRow("batch, every core busy") << false << true << true;
    }

    void dictatesIntoATerminal()
    {
        QFETCH(bool, realtime);
        QFETCH(bool, accessible);
        QFETCH(bool, busy);
        AppProcess* parlova = m_apps.with("Hold to Talk", realtime);
        QVERIFY(parlova);
        QStringList arguments{"--terminal"};
        if (!accessible)
            arguments << "--window-class" << "gnome-terminal-server";
        TextTarget terminal(Toolkit::gtk, arguments);
        if (!accessible)
            terminal.setEnvironmentVariable("NO_AT_BRIDGE", "1");
        QVERIFY2(terminal.start(), qPrintable(terminal.errors()));
        QVERIFY2(terminal.waitForText("$"), qPrintable(terminal.text()));
        QVERIFY(runToEnd("xdotool", {"type", "echo user "}));
        const QString typed = QStringLiteral("$ echo user");
        QVERIFY2(terminal.waitForText(typed), qPrintable(terminal.text()));

        BusyCores load;
        if (busy)
            load.start();
        const qsizetype kept = parlova->storedHistory().size();
        const qsizetype from = parlova->lines().size();
        speak(parlova, from, realtime, [&] {
            // Words are confirmed while the user still holds the hotkey, and they stay out of the
            // terminal.
            if (realtime) {
                QVERIFY(parlova->waitForLine("[WhisperContext] Streaming: confirmed='Hello world.", from, 30000) >= 0);
                QTest::qWait(1500);
            }
            QCOMPARE(terminal.text(), typed);
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from) >= 0);
        QCOMPARE(parlova->linesStartingWith("[Dictation] Streaming", from), QStringList{});
        QCOMPARE(parlova->linesStartingWith("[Dictation] Deleting ", from), QStringList{});
        // The user's characters stand, the dictation follows them once, and nothing else is there.
        QVERIFY2(terminal.waitForText(typed + " Hello world.", busy ? 10000 : 5000),
                 qPrintable(terminal.history().join(" | ")));
        QTest::qWait(busy ? 500 : 200);
        QCOMPARE(terminal.text(), typed + " Hello world.");
        load.stop();
        const QStringList history = parlova->storedHistory();
        QCOMPARE(history.size(), std::min<qsizetype>(kept + 1, 50));
        QCOMPARE(history.value(0), QStringLiteral("Hello world."));

        QVERIFY(runToEnd("xdotool", {"key", "Return"}));
        QVERIFY2(terminal.waitForText(typed + " Hello world.\nuser Hello world.\n$"), qPrintable(terminal.text()));
    }
};

QTEST_MAIN(TestDictationTargets)
#include "tst_dictationtargets.moc"

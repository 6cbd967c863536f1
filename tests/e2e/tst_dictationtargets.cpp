// Whole dictations with the real app on the headless desktop into fields that are no plain text
// entry: a VTE terminal running bash, which pastes with Ctrl+Shift+V as terminal applications do,
// editable text that reports a role outside the text roles (a GTK text view that calls itself a
// paragraph, a WebKitGTK contenteditable page), and a GNU Emacs frame, which shows no text on the
// accessibility bus and pastes with Shift+Insert. The hotkey is pressed with xdotool, speech played
// into the virtual microphone and the scripted model transcribes "Hello world.".
#include "AppProcess.h"
#include "ClipboardOwner.h"
#include "DesktopTools.h"
#include "DictationApp.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TextTarget.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

// GNU Emacs as Debian builds it for GTK, started by the given name (which names its window's
// class), without user configuration, in a frame of its own on a new file. A name that is no
// program here (another distribution's build name) is given by a link of that name to emacs-gtk.
// A hook in the file's buffer appends every state of the buffer to a log file as it changes, so
// that the test reads back each text the buffer held, as Emacs wrote it out.
class EmacsFrame {
public:
    explicit EmacsFrame(const QString& name)
    {
        QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) {
            program = m_dir.filePath(name);
            QFile::link(QStandardPaths::findExecutable(QStringLiteral("emacs-gtk")), program);
        }
        const QString file = m_dir.filePath("note.txt");
        const QString log = m_dir.filePath("buffer.log");
        m_log.setFileName(log);
        const QString setup = QStringLiteral(
            "(progn (setq create-lockfiles nil make-backup-files nil auto-save-default nil)"
            " (with-current-buffer (find-file-noselect \"%1\")"
            "  (add-hook 'after-change-functions"
            "   (lambda (&rest _) (let ((coding-system-for-write 'utf-8-unix))"
            "    (write-region (concat (buffer-substring-no-properties (point-min) (point-max)) \"\\0\")"
            "     nil \"%2\" t 'silent))) nil t)))")
                                  .arg(file, log);
        m_process.setProgram(program);
        m_process.setArguments({"-Q", file, "--eval", setup});
    }
    ~EmacsFrame()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    EmacsFrame(const EmacsFrame&) = delete;
    EmacsFrame& operator=(const EmacsFrame&) = delete;

    // Starts Emacs and gives its frame the input focus, once the frame is shown (its first start
    // in a desktop session takes a few seconds). The frame is the process's one visible window.
    bool start(int timeoutMs = 60000)
    {
        m_process.start();
        if (!m_process.waitForStarted(timeoutMs))
            return false;
        const QString pid = QString::number(m_process.processId());
        (void)QTest::qWaitFor([&] {
            m_window = run("xdotool", {"search", "--onlyvisible", "--pid", pid}).section('\n', 0, 0);
            return !m_window.isEmpty() || m_process.state() == QProcess::NotRunning;
        }, timeoutMs);
        return !m_window.isEmpty() && runToEnd("xdotool", {"windowfocus", "--sync", m_window});
    }

    // The class of the frame's window (the second part of its WM_CLASS, as xprop shows it).
    QString windowClass() const
    {
        return run("xprop", {"-id", m_window, "WM_CLASS"}).section('"', 3, 3);
    }

    // Every state the buffer was in, in order, the empty buffer first; a state repeated at once
    // (a change of text properties only) counts once.
    QStringList history()
    {
        QStringList states{QString()};
        if (m_log.open(QIODevice::ReadOnly)) {
            for (const QString& state : QString::fromUtf8(m_log.readAll()).split(QChar(0), Qt::SkipEmptyParts)) {
                if (state != states.last())
                    states << state;
            }
            m_log.close();
        }
        return states;
    }
    QString text() { return history().last(); }
    bool waitForText(const QString& expected, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return text() == expected; }, timeoutMs);
    }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QTemporaryDir m_dir;
    QFile m_log;
    QProcess m_process;
    QString m_window;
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
        QVERIFY(parlova->waitForLine("[Dictation] Final transcription: 'Hello world.'", from, hangGuardMs) >= 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_speech = DictationApp::writeSpeech(m_dir.path());
        QVERIFY(!m_speech.isEmpty());
    }

    void cleanupTestCase() { m_apps.stop(); }

    void cleanup() { m_apps.endRow(); }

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
                QVERIFY(parlova->waitForLine("[WhisperContext] Streaming: confirmed='Hello world.", from, hangGuardMs) >= 0);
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

    // A GNU Emacs frame takes the dictation, though its focused element on the accessibility bus
    // is a panel without text: it is told by its window's class and pasted into with Shift+Insert
    // (Ctrl+V scrolls there). The user has typed a word; the phrase follows it once, in realtime
    // mode the streamed phrase is erased with Backspace before the final one, the user's
    // clipboard comes back, and the user's next keys follow the phrase. Emacs is started as its
    // desktop entry starts it, by its build's own name (emacs-gtk), and by names other
    // distributions give their builds; its window's class follows the name.
    void dictatesIntoEmacs_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<QString>("windowClass");
        QTest::addRow("emacs, batch") << "emacs" << false << "Emacs";
        QTest::addRow("emacs, realtime") << "emacs" << true << "Emacs";
        QTest::addRow("emacs-gtk, batch") << "emacs-gtk" << false << "Emacs-gtk";
        QTest::addRow("emacs-gtk, realtime") << "emacs-gtk" << true << "Emacs-gtk";
        QTest::addRow("emacs-gtk+x11, batch") << "emacs-gtk+x11" << false << "Emacs-gtk+x11";
        QTest::addRow("emacs-snapshot, batch") << "emacs-snapshot" << false << "Emacs-snapshot";
    }

    void dictatesIntoEmacs()
    {
        QFETCH(QString, program);
        QFETCH(bool, realtime);
        QFETCH(QString, windowClass);
        AppProcess* parlova = m_apps.with("Hold to Talk", realtime);
        QVERIFY(parlova);
        EmacsFrame emacs(program);
        QVERIFY2(emacs.start(), qPrintable(emacs.errors()));
        QCOMPARE(emacs.windowClass(), windowClass);
        const QString typed = QStringLiteral("user ");
        QVERIFY(runToEnd("xdotool", {"type", typed}));
        QVERIFY2(emacs.waitForText(typed, 10000), qPrintable(emacs.history().join(" | ") + emacs.errors()));
        const QByteArray saved = u"the user's ✓"_qs.toUtf8();
        ClipboardOwner owner("UTF8_STRING", saved);
        QCOMPARE(ClipboardOwner::read("UTF8_STRING"), saved);

        const qsizetype from = parlova->lines().size();
        speak(parlova, from, realtime, [&] {
            if (realtime) {
                QVERIFY(parlova->waitForLine("[Dictation] Streaming start: 'Hello world.' (12 chars)", from, hangGuardMs) >= 0);
                QVERIFY2(emacs.waitForText(typed + phrase), qPrintable(emacs.history().join(" | ")));
            }
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from) >= 0);
        QVERIFY2(emacs.waitForText(typed + phrase), qPrintable(emacs.history().join(" | ")));
        QCOMPARE(parlova->linesStartingWith("[Dictation] Deleting ", from),
            realtime ? QStringList{"[Dictation] Deleting 12 characters of streaming text"} : QStringList{});
        QTRY_COMPARE_WITH_TIMEOUT(ClipboardOwner::read("UTF8_STRING"), saved, 5000);

        QVERIFY(runToEnd("xdotool", {"type", " end"}));
        QVERIFY2(emacs.waitForText(typed + phrase + " end"), qPrintable(emacs.history().join(" | ")));
        // The user's word stood all along, and the phrase was never there twice.
        const QStringList history = emacs.history();
        for (const QString& state : history) {
            QVERIFY2(typed.startsWith(state) || (state.startsWith(typed) && state.count(phrase) <= 1),
                qPrintable(history.join(" | ")));
        }
        if (!realtime)
            QVERIFY2(history.contains(typed) && history.at(history.indexOf(typed) + 1) == typed + phrase,
                qPrintable(history.join(" | ")));
        QCOMPARE(ClipboardOwner::read("UTF8_STRING"), saved);
    }
};

PARLOVA_TEST_MAIN(TestDictationTargets)
#include "tst_dictationtargets.moc"

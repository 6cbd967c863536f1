// Hold to Talk dictations while the user does more than hold the hotkey and speak: types on at once
// after letting go (the final text must not erase those keys, nor land after them), and loses the
// focused window in the middle of the hold (the dictation still records until the release, and its
// text goes where the focus is then, or to the history with a notification). The real app runs with
// the scripted models on the headless desktop, the hotkey pressed with xdotool and speech played
// into the virtual microphone.
#include "AppProcess.h"
#include "DesktopTools.h"
#include "DictationApp.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TextTarget.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {
using Toolkit = TextTarget::Toolkit;

const QString phrase = QStringLiteral("Hello world.");
const QString notTyped = QStringLiteral("The dictated text could not be typed into the focused application. "
                                        "You can copy it from the History tab in Settings.");

// The texts a field showed, for a failure message.
QString shown(TextTarget& target) { return target.history().join(" | "); }

} // namespace

class TestHoldToTalk : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;
    DictationApp m_apps{PARLOVA_APP_BINARY};
    QProcess m_player;

    // Presses the hotkey and plays the speech: true once the app records.
    bool pressAndSpeak(AppProcess* parlova, qsizetype from, bool realtime)
    {
        if (!runToEnd("xdotool", {"keydown", "alt+space"}))
            return false;
        if (parlova->waitForLine(realtime ? "[Dictation] Started recording with realtime streaming"
                                          : "[Dictation] Started recording in batch mode",
                                 from) < 0)
            return false;
        m_player.start("paplay", {m_speech});
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_speech = DictationApp::writeSpeech(m_dir.path());
        QVERIFY(!m_speech.isEmpty());
    }

    void cleanupTestCase() { m_apps.stop(); }

    void cleanup()
    {
        m_player.kill();
        m_player.waitForFinished(2000);
        m_apps.endRow();
    }

    // Realtime: the streamed words are in the field when the user lets go and types on in the same
    // moment. The final text replaces the streamed words before the user's keys, which stay as
    // typed, in an accessible field (whose words are replaced in place) and in one off the
    // accessibility bus (where the app pastes and erases with Backspace).
    void keysTypedRightAfterTheReleaseStayAfterTheDictation_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("releaseAndType");
        QTest::addColumn<QString>("typed");

        const QStringList spaceFirst{"keyup", "space", "keyup", "alt", "type"};
        const QStringList altFirst{"keyup", "alt", "keyup", "space", "type"};
        // Rows that share a model follow each other, so that they share one app.
        for (bool accessible : {true, false}) {
            const char* kind = accessible ? "accessible" : "pasted";
            QTest::addRow("%s, space up first, abc", kind) << accessible << "hello-en.bin" << spaceFirst << "abc";
            QTest::addRow("%s, alt up first, abc", kind) << accessible << "hello-en.bin" << altFirst << "abc";
            QTest::addRow("%s, space up first, abc def", kind)
                << accessible << "hello-en.bin" << spaceFirst << "abc def";
        }
        // The final transcription takes a second or two, and the user types on over that time.
        for (bool accessible : {true, false}) {
            QTest::addRow("%s, slow final transcription, abc def", accessible ? "accessible" : "pasted")
                << accessible << "hello-slow.bin" << (spaceFirst + QStringList{"--delay", "150"}) << "abc def";
        }
    }

    void keysTypedRightAfterTheReleaseStayAfterTheDictation()
    {
        QFETCH(bool, accessible);
        QFETCH(QString, model);
        QFETCH(QStringList, releaseAndType);
        QFETCH(QString, typed);

        AppProcess* parlova = m_apps.with("Hold to Talk", true, model);
        QVERIFY(parlova);
        TextTarget target(Toolkit::gtk, {});
        if (!accessible)
            target.keepOffTheAccessibilityBus();
        QVERIFY2(target.start(), qPrintable(target.errors()));

        const qsizetype from = parlova->lines().size();
        QVERIFY2(pressAndSpeak(parlova, from, true), qPrintable(parlova->lines().mid(from).join('\n')));
        QVERIFY(parlova->waitForLine("[Dictation] Streaming start: 'Hello world.' (12 chars)", from, hangGuardMs) >= 0);
        QVERIFY2(target.waitForText(phrase), qPrintable(shown(target)));
        // The release and the typed keys in one go, as fast as a user's fingers.
        QVERIFY(runToEnd("xdotool", releaseAndType + QStringList{typed}));

        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from, hangGuardMs) >= 0);
        const QString expected = phrase + typed;
        target.waitForText(expected);
        QTest::qWait(300);
        QVERIFY2(target.text() == expected, qPrintable(QString("the field ends as '%1', not '%2'; it showed: %3")
                                                           .arg(target.text(), expected, shown(target))));
        // Once the user's first key was in the field, it never left it.
        bool typedIn = false;
        for (const QString& seen : target.history()) {
            typedIn = typedIn || seen.contains(typed.left(1));
            QVERIFY2(!typedIn || seen.contains(typed.left(1)),
                     qPrintable("the typed keys were erased: " + shown(target)));
        }
    }

    // The focused window goes away half a second into the hold while the user holds on and speaks.
    // The recording goes on until the release, nothing takes a key of the hold for a new press, and
    // the text goes to the window that has the focus at the end; with none, it is kept in the
    // history and the user is told.
    void theFocusedWindowGoingAwayDuringTheHoldLosesNoSpeech_data()
    {
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<bool>("secondWindow");
        for (bool realtime : {false, true}) {
            const char* kind = realtime ? "realtime" : "batch";
            QTest::addRow("%s, no window left", kind) << realtime << false;
            QTest::addRow("%s, another window takes the focus", kind) << realtime << true;
        }
    }

    void theFocusedWindowGoingAwayDuringTheHoldLosesNoSpeech()
    {
        QFETCH(bool, realtime);
        QFETCH(bool, secondWindow);

        AppProcess* parlova = m_apps.with("Hold to Talk", realtime);
        QVERIFY(parlova);
        std::unique_ptr<TextTarget> second;
        if (secondWindow) {
            second = std::make_unique<TextTarget>(Toolkit::gtk, QStringList{});
            QVERIFY2(second->start(), qPrintable(second->errors()));
        }
        TextTarget first(Toolkit::gtk, {"--text", "Note: "});
        QVERIFY2(first.start(), qPrintable(first.errors()));
        notificationHistory();
        const qsizetype kept = parlova->storedHistory().size();

        const qsizetype from = parlova->lines().size();
        QVERIFY2(pressAndSpeak(parlova, from, realtime), qPrintable(parlova->lines().mid(from).join('\n')));
        QTest::qWait(500);
        ::kill(pid_t(first.pid()), SIGKILL);
        if (second)
            QVERIFY(second->focus());
        // The user holds on and speaks for two seconds more, and the recording goes on meanwhile.
        QTest::qWait(2000);
        QVERIFY2(parlova->linesStartingWith("[Dictation] Stopped recording", from).isEmpty(),
                 qPrintable(parlova->lines().mid(from).join('\n')));
        QVERIFY(runToEnd("xdotool", {"keyup", "alt", "space"}));

        QVERIFY(parlova->waitForLine("[Dictation] Stopped recording, got ", from) >= 0);
        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from, hangGuardMs) >= 0);
        QTest::qWait(500);
        const QString log = parlova->lines().mid(from).join('\n');
        // Speech was recorded (the sound server takes a second or so to deliver the first samples).
        const QRegularExpression stopped(QStringLiteral("^\\[Dictation\\] Stopped recording, got (\\d+) samples"));
        const qsizetype stop = parlova->waitForLine(stopped, from, 0);
        QVERIFY(stop >= 0);
        const qint64 samples = stopped.match(parlova->lines().at(stop)).captured(1).toLongLong();
        QVERIFY2(samples > 0,
                 qPrintable(QString("the recording ended with %1 samples:\n%2").arg(samples).arg(log)));
        QVERIFY2(parlova->linesStartingWith("[Dictation] Started recording", from).size() == 1, qPrintable(log));
        QVERIFY2(parlova->linesStartingWith("[Dictation] Cannot start recording", from).isEmpty(), qPrintable(log));
        QVERIFY2(parlova->linesStartingWith("[Dictation] Final transcription: 'Hello world.'", from).size() == 1,
                 qPrintable(log));

        const QStringList history = parlova->storedHistory();
        QCOMPARE(history.size(), std::min<qsizetype>(kept + 1, 50));
        QCOMPARE(history.value(0), phrase);
        if (second) {
            QVERIFY2(second->waitForText(phrase), qPrintable(shown(*second)));
            QTest::qWait(300);
            QCOMPARE(second->text(), phrase);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                notificationHistory().contains(QStringList{"Parlova", "Parlova", notTyped}), 10000);
        }
    }
};

PARLOVA_TEST_MAIN(TestHoldToTalk)
#include "tst_holdtotalk.moc"

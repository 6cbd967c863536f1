// Whole dictations that must leave the user's text alone: into fields that turn what arrives into
// capitals (the phrase lands once, and in realtime mode the streamed capitals are what is erased
// at the end), with the focus moved to another window or the caret moved within the field while
// the words stream in, and into a window that takes no text at all (the words are kept in the
// history and the user is told). The real app runs in toggle mode on the headless desktop with the
// scripted model.
#include "AppProcess.h"
#include "DesktopTools.h"
#include "DictationApp.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TextTarget.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
using Toolkit = TextTarget::Toolkit;

const QString phrase = QStringLiteral("Hello world.");

} // namespace

class TestDictationSafety : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;
    DictationApp m_apps{PARLOVA_APP_BINARY};

    // The hotkey in toggle mode: the first press starts a dictation, the next stops it.
    static void toggleDictation() { QVERIFY(runToEnd("xdotool", {"key", "alt+space"})); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_speech = DictationApp::writeSpeech(m_dir.path());
        QVERIFY(!m_speech.isEmpty());
    }

    void cleanupTestCase() { m_apps.stop(); }

    void cleanup() { m_apps.endRow(); }

    // A field that turns what arrives into capitals gets the phrase once. In realtime mode the
    // streamed capitals are counted as the field shows them, so that the final deletion takes
    // exactly them away.
    void typesOnceIntoAFieldThatReformats_data()
    {
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<Toolkit>("toolkit");
        QTest::addColumn<QString>("expected");
        for (bool realtime : {false, true}) {
            const char* kind = realtime ? "realtime" : "batch";
            // The Qt field's validator turns the whole field into capitals, the GTK one what arrives.
            QTest::addRow("%s, qt", kind) << realtime << Toolkit::qt << "NOTE: HELLO WORLD.";
            QTest::addRow("%s, gtk", kind) << realtime << Toolkit::gtk << "Note: HELLO WORLD.";
        }
    }

    void typesOnceIntoAFieldThatReformats()
    {
        QFETCH(bool, realtime);
        QFETCH(Toolkit, toolkit);
        QFETCH(QString, expected);
        AppProcess* parlova = m_apps.with("Toggle", realtime);
        QVERIFY(parlova);
        TextTarget target(toolkit, {"--capitals", "--text", "Note: "});
        QVERIFY2(target.start(), qPrintable(target.errors()));

        const qsizetype from = parlova->lines().size();
        toggleDictation();
        QVERIFY(parlova->waitForLine("[Dictation] Started recording", from) >= 0);
        QProcess player;
        player.start("paplay", {m_speech});
        if (realtime) {
            QVERIFY(parlova->waitForLine("[Dictation] Streaming start: 'Hello world.' (12 chars)", from, hangGuardMs) >= 0);
            QVERIFY2(target.waitForText(expected), qPrintable(target.history().join(" | ")));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        }
        toggleDictation();

        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from, hangGuardMs) >= 0);
        QVERIFY2(target.waitForText(expected), qPrintable(target.history().join(" | ")));
        QTest::qWait(300);
        QCOMPARE(target.text(), expected);
        for (const QString& seen : target.history())
            QVERIFY2(seen.count("HELLO") <= 1 && !seen.contains("Hello"), qPrintable(target.history().join(" | ")));
        QCOMPARE(parlova->linesStartingWith("[Dictation] Deleting ", from),
            realtime ? QStringList{"[Dictation] Deleting 12 characters of streaming text"} : QStringList{});
    }

    // The user moves to another field while the words stream in: the streamed words stay where
    // they landed, nothing is erased in the other field, and the final text goes there.
    void finalDeletionSparesTheFieldTheUserMovedTo_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::addRow("accessible fields") << true;
        QTest::addRow("pasted into fields off the accessibility bus") << false;
    }

    void finalDeletionSparesTheFieldTheUserMovedTo()
    {
        QFETCH(bool, accessible);
        AppProcess* parlova = m_apps.with("Toggle", true);
        QVERIFY(parlova);
        TextTarget first(Toolkit::gtk, {"--text", "Note: "});
        TextTarget second(Toolkit::qt, {"--text", "mine"});
        if (!accessible) {
            first.keepOffTheAccessibilityBus();
            second.keepOffTheAccessibilityBus();
        }
        QVERIFY2(first.start(), qPrintable(first.errors()));

        const qsizetype from = parlova->lines().size();
        toggleDictation();
        QVERIFY(parlova->waitForLine("[Dictation] Started recording with realtime streaming", from) >= 0);
        QProcess player;
        player.start("paplay", {m_speech});
        QVERIFY(parlova->waitForLine("[Dictation] Streaming start: 'Hello world.' (12 chars)", from, hangGuardMs) >= 0);
        QVERIFY2(first.waitForText("Note: " + phrase), qPrintable(first.text()));
        // The second window comes up and takes the focus.
        QVERIFY2(second.start(), qPrintable(second.errors()));
        toggleDictation();

        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from, hangGuardMs) >= 0);
        QVERIFY2(second.waitForText("mine" + phrase), qPrintable(second.history().join(" | ")));
        QTest::qWait(300);
        QCOMPARE(second.history(), (QStringList{"mine", "mine" + phrase}));
        QCOMPARE(first.text(), "Note: " + phrase);
        QVERIFY(parlova->linesStartingWith("[Dictation] Deleting ", from).isEmpty());
    }

    // The user moves the caret within the field while the words stream in: the streamed words are
    // taken away where they stand, none of the user's characters goes, and the final text is
    // typed at the caret.
    void finalDeletionFollowsTheStreamedWordsInTheField_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addRow("caret moved back into the streamed words") << QStringList{"Left", "Left"} << "Note: " + phrase;
        QTest::addRow("caret moved to the start of the field") << QStringList{"Home"} << phrase + "Note: ";
    }

    void finalDeletionFollowsTheStreamedWordsInTheField()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        AppProcess* parlova = m_apps.with("Toggle", true);
        QVERIFY(parlova);
        TextTarget target(Toolkit::gtk, {"--text", "Note: "});
        QVERIFY2(target.start(), qPrintable(target.errors()));

        const qsizetype from = parlova->lines().size();
        toggleDictation();
        QVERIFY(parlova->waitForLine("[Dictation] Started recording with realtime streaming", from) >= 0);
        QProcess player;
        player.start("paplay", {m_speech});
        QVERIFY(parlova->waitForLine("[Dictation] Streaming start: 'Hello world.' (12 chars)", from, hangGuardMs) >= 0);
        QVERIFY2(target.waitForText("Note: " + phrase), qPrintable(target.text()));
        QVERIFY(runToEnd("xdotool", QStringList{"key"} + keys));
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        toggleDictation();

        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from, hangGuardMs) >= 0);
        QVERIFY2(target.waitForText(expected), qPrintable(target.history().join(" | ")));
        QTest::qWait(300);
        QCOMPARE(target.text(), expected);
        // The user's text was never cut into on the way.
        for (const QString& seen : target.history())
            QVERIFY2(seen.contains("Note: "), qPrintable(target.history().join(" | ")));
        QCOMPARE(parlova->linesStartingWith("[Dictation] Deleting ", from),
            QStringList{"[Dictation] Deleting 12 characters of streaming text"});
    }

    // A window that takes no text at all (a terminal that binds no paste keys, off the
    // accessibility bus): nothing reaches it, the words are in the history, and the user is told.
    void aDictationThatLandsNowhereIsKeptAndReported()
    {
        AppProcess* parlova = m_apps.with("Toggle", false);
        QVERIFY(parlova);
        TextTarget target(Toolkit::gtk, {"--text", "mine", "--window-class", "xterm"});
        target.keepOffTheAccessibilityBus();
        QVERIFY2(target.start(), qPrintable(target.errors()));
        notificationHistory();
        const qsizetype kept = parlova->storedHistory().size();

        const qsizetype from = parlova->lines().size();
        toggleDictation();
        QVERIFY(parlova->waitForLine("[Dictation] Started recording in batch mode", from) >= 0);
        QProcess player;
        player.start("paplay", {m_speech});
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        toggleDictation();

        QVERIFY(parlova->waitForLine("[Dictation] Final transcription: 'Hello world.'", from, hangGuardMs) >= 0);
        const QString told = QStringLiteral("The dictated text could not be typed into the focused application. "
                                            "You can copy it from the History tab in Settings.");
        QTRY_VERIFY_WITH_TIMEOUT(notificationHistory().contains(QStringList{"Parlova", "Parlova", told}), 10000);
        const QStringList history = parlova->storedHistory();
        QCOMPARE(history.size(), std::min<qsizetype>(kept + 1, 50));
        QCOMPARE(history.value(0), phrase);
        QCOMPARE(target.history(), QStringList{"mine"});
    }
};

PARLOVA_TEST_MAIN(TestDictationSafety)
#include "tst_dictationsafety.moc"

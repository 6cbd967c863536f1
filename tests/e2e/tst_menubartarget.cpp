// Whole dictations into a Qt Widgets window with a menu bar, as editors and terminals have: an Alt
// press and release that reach it with no other key between them give its menu bar the keyboard,
// and the user's next keys would go to the menus. The hotkey's own keys must not reach it, in
// whichever order the user lets go of them, nor may the keys the app types while the user still
// holds them. The real app runs with the scripted "Hello world." model on the headless desktop.
#include "AppProcess.h"
#include "DesktopTools.h"
#include "DictationApp.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TextTarget.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Toolkit = TextTarget::Toolkit;

const QString phrase = QStringLiteral("Hello world.");

enum class Mode { holdToTalk, toggle };
// Which key of Alt+Space the user lets go of first.
enum class FirstUp { space, alt };
} // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(FirstUp)

class TestMenuBarTarget : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;
    DictationApp m_apps{PARLOVA_APP_BINARY};

    static void pressChord() { QVERIFY(runToEnd("xdotool", {"keydown", "alt+space"})); }

    static void releaseChord(FirstUp first)
    {
        const QString firstKey = first == FirstUp::space ? "space" : "alt";
        const QString secondKey = first == FirstUp::space ? "alt" : "space";
        QVERIFY(runToEnd("xdotool", {"keyup", firstKey}));
        // Long enough for the app to act on what came first.
        QTest::qWait(150);
        QVERIFY(runToEnd("xdotool", {"keyup", secondKey}));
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

    // After the dictation the menu bar never had the keyboard, and what the user types next lands
    // in the field after the phrase.
    void theHotkeyLeavesTheMenuBarAlone_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<FirstUp>("firstUp");

        // Rows that share their settings follow each other, so that they share one app.
        for (Mode mode : {Mode::holdToTalk, Mode::toggle}) {
            for (bool realtime : {false, true}) {
                const char* modeName = mode == Mode::toggle ? "toggle" : "hold";
                const char* kind = realtime ? "realtime" : "batch";
                for (FirstUp first : {FirstUp::space, FirstUp::alt}) {
                    const char* order = first == FirstUp::space ? "space up first" : "alt up first";
                    QTest::addRow("%s %s, %s", modeName, kind, order) << mode << realtime << true << first;
                    // Off the accessibility bus every streamed piece is pasted with synthesized
                    // keys, while the user holds the hotkey.
                    if (realtime && mode == Mode::holdToTalk)
                        QTest::addRow("%s %s pasted, %s", modeName, kind, order) << mode << realtime << false << first;
                }
            }
        }
    }

    void theHotkeyLeavesTheMenuBarAlone()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, realtime);
        QFETCH(bool, accessible);
        QFETCH(FirstUp, firstUp);

        AppProcess* parlova = m_apps.with(mode == Mode::toggle ? "Toggle" : "Hold to Talk", realtime);
        QVERIFY(parlova);
        const QString before = QStringLiteral("Note: ");
        TextTarget target(Toolkit::qt, {"--menubar", "--multiline", "--text", before});
        if (!accessible)
            target.keepOffTheAccessibilityBus();
        QVERIFY2(target.start(), qPrintable(target.errors()));
        // The menu bar works as the test expects: an Alt tap gives it the keyboard, Escape takes it back.
        QVERIFY(runToEnd("xdotool", {"key", "alt"}));
        QTRY_VERIFY_WITH_TIMEOUT(target.otherReports().contains("menubar active"), 5000);
        QVERIFY(runToEnd("xdotool", {"key", "Escape"}));
        QTest::qWait(200);
        const qsizetype reportsBefore = target.otherReports().size();

        const qsizetype from = parlova->lines().size();
        pressChord();
        if (mode == Mode::toggle)
            releaseChord(firstUp);
        QVERIFY2(parlova->waitForLine(realtime ? "[Dictation] Started recording with realtime streaming"
                                               : "[Dictation] Started recording in batch mode",
                                      from) >= 0,
                 qPrintable(parlova->lines().mid(from).join('\n')));
        QProcess player;
        player.start("paplay", {m_speech});
        if (realtime) {
            QVERIFY(parlova->waitForLine("[Dictation] Streaming start: 'Hello world.' (12 chars)", from, hangGuardMs) >= 0);
            QVERIFY2(target.waitForText(before + phrase), qPrintable(target.history().join(" | ")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        if (mode == Mode::toggle)
            pressChord();
        releaseChord(firstUp);

        QVERIFY(parlova->waitForLine("[Dictation] Final transcription: 'Hello world.'", from, hangGuardMs) >= 0);
        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", from) >= 0);
        QVERIFY2(target.waitForText(before + phrase), qPrintable(target.history().join(" | ")));
        QTest::qWait(300);
        QCOMPARE(target.otherReports().mid(reportsBefore), QStringList());

        // The user goes on typing: into the field, not into the menus.
        QVERIFY(runToEnd("xdotool", {"type", " end"}));
        QVERIFY2(target.waitForText(before + phrase + " end"), qPrintable(target.history().join(" | ")));
        QCOMPARE(target.otherReports().mid(reportsBefore), QStringList());
    }
};

PARLOVA_TEST_MAIN(TestMenuBarTarget)
#include "tst_menubartarget.moc"

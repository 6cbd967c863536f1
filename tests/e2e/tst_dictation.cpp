// Whole dictations with the real app on the headless desktop: the global hotkey pressed with
// xdotool, speech played into the virtual microphone, the scripted model transcribing, and the
// phrase arriving in a real Qt or GTK text field, through the accessibility bus or, for a field
// that is not on it, through the clipboard with the user's clipboard put back afterwards. A
// focused button refuses the dictation with a desktop notification.
#include "AppProcess.h"
#include "DesktopTools.h"
#include "DictationApp.h"
#include "ClipboardOwner.h"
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
const QString refusalText =
    QStringLiteral("Please click on a text field before recording. You can disable this check in Settings.");

enum class Mode { holdToTalk, toggle };
// What the user left on the clipboard before a dictation that goes through it.
enum class Clipboard { none, text, image };

} // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Clipboard)

class TestDictation : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;
    QByteArray m_image;
    DictationApp m_apps{PARLOVA_APP_BINARY};

    static void pressHotkey(Mode mode)
    {
        QVERIFY(runToEnd("xdotool", {mode == Mode::toggle ? "key" : "keydown", "alt+space"}));
    }

    static void stopWithHotkey(Mode mode)
    {
        QVERIFY(runToEnd("xdotool", {mode == Mode::toggle ? "key" : "keyup", "alt+space"}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_speech = DictationApp::writeSpeech(m_dir.path());
        QVERIFY(!m_speech.isEmpty());
        m_image = ClipboardOwner::pngImage();
        QVERIFY(m_image.startsWith("\x89PNG"));
    }

    void cleanupTestCase() { m_apps.stop(); }

    void cleanup() { m_apps.endRow(); }

    void typesTheDictationIntoTheFocusedField_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<Toolkit>("toolkit");
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<Clipboard>("clipboard");

        // Rows that share their settings follow each other, so that they share one app.
        for (Mode mode : {Mode::holdToTalk, Mode::toggle}) {
            for (bool realtime : {false, true}) {
                const char* modeName = mode == Mode::toggle ? "toggle" : "hold";
                const char* kind = realtime ? "realtime" : "batch";
                QTest::addRow("%s %s, qt", modeName, kind) << mode << realtime << Toolkit::qt << true << Clipboard::none;
                QTest::addRow("%s %s, gtk", modeName, kind) << mode << realtime << Toolkit::gtk << true << Clipboard::none;
                // Without accessibility the text goes through the clipboard; in realtime mode the
                // final paste follows the streamed one at once, while its restore is still pending.
                const Clipboard clipboard = realtime ? Clipboard::image : Clipboard::text;
                const char* held = realtime ? "an image" : "a text";
                QTest::addRow("%s %s, qt pasted over %s", modeName, kind, held)
                    << mode << realtime << Toolkit::qt << false << clipboard;
                QTest::addRow("%s %s, gtk pasted over %s", modeName, kind, held)
                    << mode << realtime << Toolkit::gtk << false << clipboard;
            }
        }
    }

    void typesTheDictationIntoTheFocusedField()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, realtime);
        QFETCH(Toolkit, toolkit);
        QFETCH(bool, accessible);
        QFETCH(Clipboard, clipboard);

        AppProcess* parlova = m_apps.with(mode == Mode::toggle ? "Toggle" : "Hold to Talk", realtime);
        QVERIFY(parlova);
        const QString before = QStringLiteral("Note: ");
        TextTarget target(toolkit, {"--text", before});
        if (!accessible)
            target.keepOffTheAccessibilityBus();
        QVERIFY2(target.start(), qPrintable(target.errors()));

        std::unique_ptr<ClipboardOwner> owner;
        const QString type = clipboard == Clipboard::image ? "image/png" : "UTF8_STRING";
        const QByteArray saved = clipboard == Clipboard::image ? m_image : u"the user's ✓"_qs.toUtf8();
        if (clipboard != Clipboard::none) {
            owner = std::make_unique<ClipboardOwner>(type, saved);
            QCOMPARE(ClipboardOwner::read(type), saved);
        }

        const qsizetype from = parlova->lines().size();
        pressHotkey(mode);
        QVERIFY(parlova->waitForLine(realtime ? "[Dictation] Started recording with realtime streaming"
                                              : "[Dictation] Started recording in batch mode",
                                     from) >= 0);
        QProcess player;
        player.start("paplay", {m_speech});
        if (realtime) {
            // The engine confirms words from its second pass on; they are typed while recording.
            QVERIFY(parlova->waitForLine(QRegularExpression("^\\[Dictation\\] Streaming start: '"
                                                            + QRegularExpression::escape(phrase) + "' \\(12 chars\\)$"),
                                         from, hangGuardMs) >= 0);
            QVERIFY2(target.waitForText(before + phrase), qPrintable(target.text()));
        }
        if (clipboard != Clipboard::image)
            QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        stopWithHotkey(mode);

        const qsizetype final = parlova->waitForLine("[Dictation] Final transcription: ", from, hangGuardMs);
        QVERIFY(final >= 0);
        QCOMPARE(parlova->lines().at(final), QStringLiteral("[Dictation] Final transcription: '%1'").arg(phrase));
        QVERIFY2(target.waitForText(before + phrase), qPrintable(target.history().join(" | ")));
        const QStringList deletions = parlova->linesStartingWith("[Dictation] Deleting ", from);
        if (realtime) {
            // The streamed phrase gave way to the final one: deleted, not doubled.
            QCOMPARE(deletions, QStringList{"[Dictation] Deleting 12 characters of streaming text"});
            QVERIFY2(target.history().contains(before), qPrintable(target.history().join(" | ")));
        } else {
            QVERIFY(deletions.isEmpty());
            QCOMPARE(target.history(), (QStringList{before, before + phrase}));
        }
        QVERIFY(parlova->waitForLine("[RecordingPill] Window hidden", final) >= 0);

        if (clipboard != Clipboard::none)
            QTRY_COMPARE_WITH_TIMEOUT(ClipboardOwner::read(type), saved, 5000);
        QTest::qWait(100);
        QCOMPARE(target.text(), before + phrase);
    }

    void refusesWhenAButtonHasTheFocus_data()
    {
        QTest::addColumn<Toolkit>("toolkit");
        QTest::addRow("qt") << Toolkit::qt;
        QTest::addRow("gtk") << Toolkit::gtk;
    }

    void refusesWhenAButtonHasTheFocus()
    {
        QFETCH(Toolkit, toolkit);
        AppProcess* parlova = m_apps.with("Hold to Talk", false);
        QVERIFY(parlova);
        TextTarget target(toolkit, {"--button", "--text", "untouched"});
        QVERIFY2(target.start(), qPrintable(target.errors()));
        notificationHistory();

        const qsizetype from = parlova->lines().size();
        pressHotkey(Mode::holdToTalk);
        QVERIFY(parlova->waitForLine("[Dictation] Text field not focused, showing notification", from) >= 0);
        const QStringList expected{"Parlova", "Parlova", refusalText};
        QTRY_VERIFY_WITH_TIMEOUT(notificationHistory().contains(expected), 10000);
        stopWithHotkey(Mode::holdToTalk);

        // Nothing was recorded and nothing typed.
        QTest::qWait(300);
        QVERIFY(parlova->linesStartingWith("[Dictation] Started recording", from).isEmpty());
        QCOMPARE(target.history(), QStringList{"untouched"});
    }
};

PARLOVA_TEST_MAIN(TestDictation)
#include "tst_dictation.moc"

#include "Managers/HotkeyManager.h"
#include "Platform/GlobalHotkey.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "Platform/Platform.h"
#include "Platform/Linux/LocalSocketInstanceGuard.h"
#include "DesktopTools.h"
#include "KeyRepeat.h"
#include "KeyboardGrab.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "XErrorRecorder.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {
void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY2(process.waitForFinished(10000), qPrintable(arguments.join(' ')));
    QCOMPARE(process.exitCode(), 0);
}

// Lets the X server and our event loop catch up with what xdotool sent.
void settle()
{
    QTest::qWait(300);
}

// Where the hotkey notes a key whose auto-repeat it switched off, for the next start.
QString autoRepeatNote()
{
    return LocalSocketInstanceGuard::standardFolder() + QStringLiteral("/parlova-")
        + LocalSocketInstanceGuard::displayKey(qEnvironmentVariable("DISPLAY")) + QStringLiteral(".repeat-off");
}

// A plain window that counts the B keys it is given (the hotkey's own Alt reaches it too), and
// keeps the text of every key.
class KeyTarget : public QWindow {
public:
    int bKeys = 0;
    QString typed;

    // Shows the window and gives it the input focus.
    bool showFocused()
    {
        resize(200, 100);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        return runToEnd("xdotool", {"windowfocus", "--sync", QString::number(winId())});
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_B)
            ++bKeys;
        typed += event->text();
    }
};
} // namespace

// The hotkey service on the X server, driven by synthesized key presses.
class TestGlobalHotkey : public QObject {
    Q_OBJECT

private:
    MemoryUserDefaults* m_defaults = nullptr;
    std::unique_ptr<HotkeyManager> m_manager;
    int m_pressed = 0;
    int m_released = 0;

    void makeManager()
    {
        m_manager = std::make_unique<HotkeyManager>(createGlobalHotkey());
        m_manager->setOnHotkeyPressed([this] { ++m_pressed; });
        m_manager->setOnHotkeyReleased([this] { ++m_released; });
    }

private slots:
    void init()
    {
        m_defaults = new MemoryUserDefaults;
        UserDefaults::setStandard(m_defaults);
        m_pressed = 0;
        m_released = 0;
        makeManager();
    }

    void cleanup()
    {
        xdotool({"keyup", "alt", "super", "shift", "ctrl", "space", "b"});
        m_manager.reset();
        // A failed test must not leave the key silent for the next ones.
        restoreKeyRepeat("space");
        // Nor a note of it: a file, or the folder a test put in its place.
        QFile::remove(autoRepeatNote());
        QDir().rmdir(autoRepeatNote());
        UserDefaults::setStandard(nullptr);
        delete m_defaults;
    }

    void defaultHotkeyPressesAndReleases()
    {
        {
            StdoutCapture capture;
            m_manager->registerHotkey();
            QCOMPARE(capture.finish(), QStringList{"[HotkeyManager] Registered hotkey: Alt+Space"});
        }
        for (int round = 1; round <= 2; ++round) {
            xdotool({"keydown", "alt+space"});
            QTRY_COMPARE(m_pressed, round);
            QVERIFY(m_manager->isHotkeyPressed());
            QCOMPARE(m_released, round - 1);
            // xdotool lets go of Alt first: the release still counts.
            xdotool({"keyup", "alt+space"});
            QTRY_COMPARE(m_released, round);
            QVERIFY(!m_manager->isHotkeyPressed());
        }
    }

    void holdingGivesOnePress()
    {
        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTest::qWait(1000);  // well past the server's auto-repeat delay
        xdotool({"keyup", "alt+space"});
        QTRY_COMPARE(m_released, 1);
        settle();
        QCOMPARE(m_pressed, 1);
        QCOMPARE(m_released, 1);
    }

    void releaseFollowsTheKeyNotTheModifiers()
    {
        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        xdotool({"keyup", "alt"});
        settle();
        QCOMPARE(m_released, 0);
        xdotool({"keyup", "space"});
        QTRY_COMPARE(m_released, 1);
    }

    void onlyTheCombinationFires_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("presses");
        QTest::newRow("option space") << "alt+space" << 1;
        QTest::newRow("space alone") << "space" << 0;
        QTest::newRow("with control too") << "ctrl+alt+space" << 0;
        QTest::newRow("command space") << "super+space" << 0;
        QTest::newRow("option other key") << "alt+b" << 0;
    }

    void onlyTheCombinationFires()
    {
        QFETCH(QString, keys);
        QFETCH(int, presses);
        m_manager->registerHotkey();
        xdotool({"key", keys});
        settle();
        QCOMPARE(m_pressed, presses);
        QCOMPARE(m_released, presses);
    }

    void lockKeysDoNotDisableTheHotkey_data()
    {
        QTest::addColumn<QStringList>("locks");
        QTest::newRow("caps lock") << QStringList{"Caps_Lock"};
        QTest::newRow("num lock") << QStringList{"Num_Lock"};
        QTest::newRow("both") << QStringList{"Caps_Lock", "Num_Lock"};
    }

    void lockKeysDoNotDisableTheHotkey()
    {
        QFETCH(QStringList, locks);
        m_manager->registerHotkey();
        for (const QString& lock : locks)
            xdotool({"key", lock});
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(m_released, 1);
        QCOMPARE(m_pressed, 1);
        for (const QString& lock : locks)
            xdotool({"key", lock});
    }

    void pausedPressesAreDroppedReleasesPassed()
    {
        m_manager->registerHotkey();
        m_manager->setPaused(true);
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(m_released, 1);
        QCOMPARE(m_pressed, 0);
        m_manager->setPaused(false);
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(m_released, 2);
        QCOMPARE(m_pressed, 1);
    }

    void updatedHotkeyReplacesTheOldOne()
    {
        m_manager->registerHotkey();
        m_manager->updateHotkey(1, 768);  // Shift+Super+S
        xdotool({"key", "alt+space"});
        settle();
        QCOMPARE(m_pressed, 0);
        xdotool({"key", "super+shift+s"});
        QTRY_COMPARE(m_released, 1);
        QCOMPARE(m_pressed, 1);
        QCOMPARE(m_defaults->object(QStringLiteral("ParlovaHotkeyKeyCode")), QVariant(qint64(1)));
    }

    // Another X client holds Alt+Space: our registration fails and is logged, and the process lives.
    void combinationHeldByAnotherClient()
    {
        std::unique_ptr<GlobalHotkey> other = createGlobalHotkey();
        QCOMPARE(other->registerHotkey(49, 2048), int(GlobalHotkey::registered));
        {
            StdoutCapture capture;
            m_manager->registerHotkey();
            QCOMPARE(capture.finish(), QStringList{"[HotkeyManager] Failed to register hotkey: -3"});
        }
        xdotool({"key", "alt+space"});
        settle();
        QCOMPARE(m_pressed, 0);

        // A working combination is kept when the update asks for the taken one.
        m_manager->updateHotkey(1, 768);
        {
            StdoutCapture capture;
            m_manager->updateHotkey(49, 2048);
            QCOMPARE(capture.finish(), (QStringList{"[HotkeyManager] Failed to register hotkey: -3",
                                                   "[HotkeyManager] Registered hotkey: Shift+Super+S",
                                                   "[HotkeyManager] Updated hotkey to: Shift+Super+S"}));
        }
        QCOMPARE(m_manager->hotkeyDisplayString(), QStringLiteral("Shift+Super+S"));
        xdotool({"key", "super+shift+s"});
        QTRY_COMPARE(m_released, 1);
        QCOMPARE(m_pressed, 1);

        // Once the other client lets go, the combination can be had.
        other.reset();
        m_manager->updateHotkey(49, 2048);
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(m_released, 2);
    }

    void keyWithoutAnXKeyIsRefused()
    {
        StdoutCapture capture;
        m_manager->updateHotkey(52, 2048);
        QCOMPARE(capture.finish(), (QStringList{"[HotkeyManager] Failed to register hotkey: -2",
                                               "[HotkeyManager] Registered hotkey: Alt+Space",
                                               "[HotkeyManager] Updated hotkey to: Alt+Space"}));
    }

    // While the hotkey is held, keys sent to another window come back to us unless the
    // keyboard grab is handed back; the release is still seen afterwards.
    void heldHotkeyCanHandTheKeyboardBack()
    {
        KeyTarget target;
        QVERIFY(target.showFocused());
        xdotool({"key", "b"});
        QTRY_COMPARE(target.bKeys, 1);

        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        xdotool({"key", "b"});
        settle();
        QCOMPARE(target.bKeys, 1);  // taken by the hotkey's grab

        // Keys posted before the event loop runs again reach the window; then it is held again.
        QVERIFY(m_manager->backend().releaseKeyboardGrab());
        xdotool({"key", "b"});
        QTRY_COMPARE(target.bKeys, 2);
        QCOMPARE(m_released, 0);
        xdotool({"key", "b"});
        settle();
        QCOMPARE(target.bKeys, 2);

        xdotool({"keyup", "alt+space"});
        QTRY_COMPARE(m_released, 1);
        QVERIFY(!m_manager->backend().releaseKeyboardGrab());

        // The next press is grabbed again as usual.
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(m_released, 2);
        QCOMPARE(m_pressed, 2);
    }

    // From the press on the keyboard is held on the focused window. When that window goes away
    // the server ends the grab: the press goes on through the held key's auto-repeat until the key
    // is up, and the next press is still a press of its own.
    void theHotkeyOutlivesTheWindowItHeldTheKeyboardOn()
    {
        auto target = std::make_unique<KeyTarget>();
        QVERIFY(target->showFocused());

        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        target.reset();
        // Long enough for the key to repeat.
        QTest::qWait(1500);
        QCOMPARE(m_pressed, 1);
        QCOMPARE(m_released, 0);
        xdotool({"keyup", "space"});
        QTRY_COMPARE(m_released, 1);
        xdotool({"keyup", "alt"});
        settle();

        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 2);
        QCOMPARE(m_released, 1);
        xdotool({"keyup", "space"});
        xdotool({"keyup", "alt"});
        QTRY_COMPARE(m_released, 2);
    }

    // The hotkey's requests that the server may refuse (a hold on a window that is going away, the
    // per-key repeat) are made under error traps of their own, nested. A whole press leaves the
    // process's error handler as it found it: an error on any other connection reaches that handler
    // and returns, and none of the hotkey's own errors does.
    void aPressLeavesTheProcessErrorHandlerAsItFoundIt()
    {
        auto target = std::make_unique<KeyTarget>();
        QVERIFY(target->showFocused());
        XErrorRecorder errors;
        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        QVERIFY(m_manager->backend().releaseKeyboardGrab());
        settle();
        target.reset();
        settle();
        xdotool({"keyup", "space"});
        xdotool({"keyup", "alt"});
        QTRY_COMPARE(m_released, 1);
        QCOMPARE(errors.count(), 0);
        QVERIFY(errors.isInstalled());

        QVERIFY(XErrorRecorder::causeBadWindowElsewhere());
        QCOMPARE(errors.count(), 1);
    }

    // Handing the keyboard back turns the held key's auto-repeat off; the end of the hotkey's use
    // must turn it on again even though the key is still down, and the hotkey works afterwards.
    void cleanupGivesAHeldKeyItsRepeatBack()
    {
        QCOMPARE(keyboardsNotRepeating("space"), QStringList());
        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        QVERIFY(m_manager->backend().releaseKeyboardGrab());
        QVERIFY(!keyboardsNotRepeating("space").isEmpty());

        m_manager->cleanup();
        QCOMPARE(keyboardsNotRepeating("space"), QStringList());
        xdotool({"keyup", "alt+space"});

        m_manager->setOnHotkeyPressed([this] { ++m_pressed; });
        m_manager->setOnHotkeyReleased([this] { ++m_released; });
        m_manager->registerHotkey();
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(m_released, 1);
        QCOMPARE(m_pressed, 2);
    }

    // The held key's repeat is off only while the keyboard is handed back: once the event loop
    // runs the keyboard is held again, and the key repeats again. A note of it lives just as long.
    void theRepeatIsOffOnlyWhileTheKeyboardIsHandedBack()
    {
        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        QVERIFY(m_manager->backend().releaseKeyboardGrab());
        QVERIFY(!keyboardsNotRepeating("space").isEmpty());
        QVERIFY(QFile::exists(autoRepeatNote()));

        settle();
        QCOMPARE(keyboardsNotRepeating("space"), QStringList());
        QVERIFY(!QFile::exists(autoRepeatNote()));
        xdotool({"keyup", "space"});
        QTRY_COMPARE(m_released, 1);
        QCOMPARE(m_pressed, 1);
    }

    // A run killed while its keys were posted leaves the key's repeat off, and its note: the next
    // start switches the repeat on again.
    void aRepeatLeftOffByAKilledRunIsSwitchedOnAtTheNextStart()
    {
        QFile note(autoRepeatNote());
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("65");
        note.close();
        QVERIFY(runToEnd("xset", {"-r", "65"}));
        QVERIFY(!keyboardsNotRepeating("space").isEmpty());

        m_manager->registerHotkey();
        QCOMPARE(keyboardsNotRepeating("space"), QStringList());
        QVERIFY(!note.exists());
    }

    // The note is on disk before the key's repeat goes off: a run killed as it starts to switch
    // it off, at its first request to the server, has noted the key for the next start.
    void aRunKilledAsItSwitchesTheRepeatOffHasNotedTheKey()
    {
        QProcess run;
        run.start(QStringLiteral(PARLOVA_KILLED_REPEAT_SWITCH), {QStringLiteral("65")});
        QVERIFY(run.waitForFinished(30000));
        QVERIFY2(run.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("ended with %1: %2").arg(run.exitCode()).arg(run.readAllStandardError())));
        QFile note(autoRepeatNote());
        QVERIFY(note.open(QIODevice::ReadOnly));
        QCOMPARE(note.readAll(), QByteArray("65"));
    }

    // A note that cannot be written is told on standard error; the key's repeat goes off all the
    // same, for the paste keys, and comes back.
    void aNoteThatCannotBeWrittenIsTold()
    {
        QVERIFY(QDir().mkdir(autoRepeatNote()));
        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot note .*\\.repeat-off")));
        QVERIFY(m_manager->backend().releaseKeyboardGrab());
        QVERIFY(!keyboardsNotRepeating("space").isEmpty());
        settle();
        QCOMPARE(keyboardsNotRepeating("space"), QStringList());
    }

    // Keys typed while a type-ahead holds the keyboard reach the window when it ends, in their
    // order and with their Shift. Past its time limit they reach it then, and so does every key
    // typed afterwards; that they did is told.
    void keysTypedAheadReachTheWindowWhenItEnds()
    {
        KeyTarget target;
        QVERIFY(target.showFocused());
        m_manager->registerHotkey();

        // Released while only armed, with the combination's keys going up right then: no
        // type-ahead outlives it.
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        m_manager->armTypeAhead();
        xdotool({"keyup", "space", "alt"});
        m_manager->releaseTypeAhead();
        QTest::qWait(GlobalHotkey::typeAheadLimitMs + 300);
        xdotool({"key", "b"});
        QTRY_COMPARE(target.typed, QStringLiteral("b"));
        settle();
        QVERIFY(!m_manager->typeAheadLeaked());
        target.typed.clear();

        m_manager->armTypeAhead();
        xdotool({"type", "bK k"});
        settle();
        QCOMPARE(target.typed, QString());
        m_manager->releaseTypeAhead();
        QTRY_COMPARE(target.typed, QStringLiteral("bK k"));
        QVERIFY(!m_manager->typeAheadLeaked());
        xdotool({"key", "b"});
        QTRY_COMPARE(target.typed, QStringLiteral("bK kb"));

        m_manager->armTypeAhead();
        xdotool({"key", "k"});
        QTest::qWait(GlobalHotkey::typeAheadLimitMs + 300);
        QCOMPARE(target.typed, QStringLiteral("bK kbk"));
        QVERIFY(m_manager->typeAheadLeaked());
        m_manager->releaseTypeAhead();

        m_manager->armTypeAhead();
        QTest::qWait(GlobalHotkey::typeAheadLimitMs + 300);
        QVERIFY(!m_manager->typeAheadLeaked());
        xdotool({"key", "b"});
        QTRY_COMPARE(target.typed, QStringLiteral("bK kbkb"));
        QTRY_VERIFY(m_manager->typeAheadLeaked());
        m_manager->releaseTypeAhead();
        QVERIFY(!keyboardGrabbedElsewhere());
    }

    // A press of the hotkey while an earlier press has not been seen to end (here the key of the
    // combination that was replaced is still down) is a press of its own: it ends the earlier one
    // and is reported, instead of being taken for the earlier key's auto-repeat.
    void aPressStartsAfreshWhileAnEarlierOneLacksItsRelease_data()
    {
        QTest::addColumn<bool>("handedBack");
        QTest::newRow("keyboard still grabbed") << false;
        QTest::newRow("keyboard handed back") << true;
    }

    void aPressStartsAfreshWhileAnEarlierOneLacksItsRelease()
    {
        QFETCH(bool, handedBack);
        m_manager->registerHotkey();
        xdotool({"keydown", "alt+space"});
        QTRY_COMPARE(m_pressed, 1);
        if (handedBack)
            QVERIFY(m_manager->backend().releaseKeyboardGrab());
        m_manager->updateHotkey(1, 768);  // Shift+Super+S
        xdotool({"keyup", "alt"});

        xdotool({"key", "super+shift+s"});
        QTRY_COMPARE(m_pressed, 2);
        QTRY_COMPARE(m_released, 2);
        // The earlier key gave its repeat back when its press ended.
        QCOMPARE(keyboardsNotRepeating("space"), QStringList());

        xdotool({"keyup", "space"});
        xdotool({"key", "super+shift+s"});
        QTRY_COMPARE(m_released, 3);
        QCOMPARE(m_pressed, 3);
    }
};

PARLOVA_TEST_MAIN(TestGlobalHotkey)
#include "tst_globalhotkey.moc"

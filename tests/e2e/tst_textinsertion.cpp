#include "Managers/TextInsertionManager.h"
#include "Platform/Fake/FakeAccessibility.h"
#include "Platform/Fake/FakeKeySynthesizer.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Platform.h"
#include "ClipboardOwner.h"
#include "DesktopTools.h"
#include "TestMain.h"
#include "TextTarget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#pragma pop_macro("signals")

// Text typed into real Qt and GTK text fields on the headless desktop: through the accessibility
// bus, and through the clipboard with the user's clipboard put back afterwards.
namespace {
using Toolkit = TextTarget::Toolkit;
// The accessibility bus's own limits: how long a call waits for its answer, and how long a new
// application is given before that limit holds.
constexpr int atspiCallTimeoutMs = 800;
constexpr int atspiStartupGraceMs = 15000;
} // namespace

class TestTextInsertion : public QObject {
    Q_OBJECT

private slots:
    void typesThroughAccessibility_data()
    {
        QTest::addColumn<Toolkit>("toolkit");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("expected");

        // The emoji before the caret counts 2 UTF-16 units, 1 character in GTK; "✓ é" are 5 bytes.
        const QStringList atCaret{"--text", u"a😀b|cd"_qs, "--caret-after", "b"};
        const QStringList selected{"--text", u"a😀b|cd"_qs, "--select", u"😀b"_qs};
        for (Toolkit toolkit : {Toolkit::qt, Toolkit::gtk}) {
            const char* name = toolkit == Toolkit::qt ? "qt" : "gtk";
            QTest::addRow("%s line, caret after an emoji", name)
                << toolkit << atCaret << "AXTextField" << u"a😀bX ✓ é|cd"_qs;
            QTest::addRow("%s line, selection replaced", name)
                << toolkit << selected << "AXTextField" << u"aX ✓ é|cd"_qs;
            QTest::addRow("%s multi-line, caret after an emoji", name)
                << toolkit << (QStringList{"--multiline"} + atCaret) << "AXTextArea" << u"a😀bX ✓ é|cd"_qs;
        }
    }

    void typesThroughAccessibility()
    {
        QFETCH(Toolkit, toolkit);
        QFETCH(QStringList, arguments);
        QFETCH(QString, role);
        QFETCH(QString, expected);
        TextTarget target(toolkit, arguments);
        QVERIFY2(target.start(), qPrintable(target.errors()));

        auto keys = std::make_unique<FakeKeySynthesizer>();
        auto pasteboard = std::make_unique<FakePasteboard>();
        FakeKeySynthesizer* keysSeen = keys.get();
        TextInsertionManager manager(createAccessibility(), std::move(keys), std::move(pasteboard));
        QVERIFY(manager.hasAccessibilityPermission());
        Accessibility* accessibility = manager.accessibility();
        QCOMPARE(accessibility->frontmostApplicationPid(), target.pid());
        const AccessibilityElementPtr focused = accessibility->focusedElementOfApplication(target.pid());
        QVERIFY(focused);
        QCOMPARE(focused->role(), role);

        QVERIFY(manager.insertText(u"X ✓ é"_qs));
        QVERIFY2(target.waitForText(expected), qPrintable(target.text()));
        // The caret stands right after the insertion: the next piece follows it.
        QVERIFY(manager.insertText("!"));
        QVERIFY2(target.waitForText(QString(expected).replace(u"é"_qs, u"é!"_qs)), qPrintable(target.text()));
        QVERIFY(keysSeen->strokes.isEmpty());

        QVERIFY(manager.hasFocus(manager.lastInsertionTarget()));
        TextTarget other(Toolkit::qt, {});
        QVERIFY(other.start());
        QVERIFY(!manager.hasFocus(manager.lastInsertionTarget()));
    }

    // A field that turns what arrives into capitals gets the text once, written where the caret
    // is and never by rewriting the whole field; the characters it shows are what is counted.
    void typesOnceIntoAFieldThatReformats_data()
    {
        QTest::addColumn<Toolkit>("toolkit");
        QTest::addColumn<QString>("expected");
        // The Qt field's validator turns the whole field into capitals, the GTK one what arrives.
        QTest::addRow("qt") << Toolkit::qt << "NOTE: HELLO WORLD.";
        QTest::addRow("gtk") << Toolkit::gtk << "Note: HELLO WORLD.";
    }

    void typesOnceIntoAFieldThatReformats()
    {
        QFETCH(Toolkit, toolkit);
        QFETCH(QString, expected);
        TextTarget target(toolkit, {"--capitals", "--text", "Note: "});
        QVERIFY2(target.start(), qPrintable(target.errors()));
        auto keys = std::make_unique<FakeKeySynthesizer>();
        FakeKeySynthesizer* keysSeen = keys.get();
        TextInsertionManager manager(createAccessibility(), std::move(keys), std::make_unique<FakePasteboard>());

        const InsertionResult result = manager.insert("Hello world.");
        QVERIFY(result.landed);
        QVERIFY(!result.pasted);
        QCOMPARE(result.characters, 12);
        QVERIFY2(target.waitForText(expected), qPrintable(target.history().join(" | ")));
        QVERIFY(keysSeen->strokes.isEmpty());
        // The caret follows the capitals: the next piece goes after them.
        QVERIFY(manager.insertText(" more"));
        QVERIFY2(target.waitForText(expected + " MORE"),
            qPrintable(target.history().join(" | ")));
        QTest::qWait(200);
        // No state between the two the user could see: nothing emptied, nothing written twice.
        for (const QString& seen : target.history())
            QVERIFY2(seen.startsWith("Note: ", Qt::CaseInsensitive) && seen.count("HELLO") <= 1,
                qPrintable(target.history().join(" | ")));
        QVERIFY(keysSeen->strokes.isEmpty());
    }

    // A field whose application hangs when the text arrives answers neither the write nor the
    // reads after it: the text counts as landed, and is not written again nor pasted, so that it
    // stands once when the application carries on.
    void aFieldTooBusyToAnswerGetsTheTextOnce()
    {
        TextTarget target(Toolkit::gtk, {"--text", "Dear ", "--busy", "5000"});
        QVERIFY2(target.start(), qPrintable(target.errors()));
        auto keys = std::make_unique<FakeKeySynthesizer>();
        FakeKeySynthesizer* keysSeen = keys.get();
        auto pasteboard = std::make_unique<FakePasteboard>();
        FakePasteboard* pasteboardSeen = pasteboard.get();
        TextInsertionManager manager(createAccessibility(), std::move(keys), std::move(pasteboard));

        // The bus waits for an answer without limit while an application is new; here the usual
        // limit holds from the start, as it does for any application that has run a while.
        atspi_set_timeout(atspiCallTimeoutMs, 0);
        const InsertionResult result = manager.insert("Bob");
        atspi_set_timeout(atspiCallTimeoutMs, atspiStartupGraceMs);

        QVERIFY(result.landed);
        QVERIFY(result.uncertain);
        QCOMPARE(result.characters, 0);
        QVERIFY(keysSeen->strokes.isEmpty());
        QCOMPARE(pasteboardSeen->writes(), 0);
        QVERIFY2(target.waitForText("Dear Bob", 10000), qPrintable(target.history().join(" | ")));
        QTest::qWait(500);
        QCOMPARE(target.history(), (QStringList{"Dear ", "Dear Bob"}));
    }

    void pastesAndRestoresTheClipboard_data()
    {
        QTest::addColumn<Toolkit>("toolkit");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("data");
        const QByteArray image = ClipboardOwner::pngImage();
        QVERIFY(image.startsWith("\x89PNG"));
        for (Toolkit toolkit : {Toolkit::qt, Toolkit::gtk}) {
            const char* name = toolkit == Toolkit::qt ? "qt" : "gtk";
            QTest::addRow("%s, text on the clipboard", name) << toolkit << "UTF8_STRING" << u"the user's ✓"_qs.toUtf8();
            QTest::addRow("%s, an image on the clipboard", name) << toolkit << "image/png" << image;
        }
    }

    void pastesAndRestoresTheClipboard()
    {
        QFETCH(Toolkit, toolkit);
        QFETCH(QString, type);
        QFETCH(QByteArray, data);
        TextTarget target(toolkit, {"--text", "Hello", "--caret-after", "Hello"});
        QVERIFY2(target.start(), qPrintable(target.errors()));
        ClipboardOwner owner(type, data);
        QCOMPARE(ClipboardOwner::read(type), data);

        // No accessibility: everything goes through the clipboard and Control-V.
        auto accessibility = std::make_unique<FakeAccessibility>();
        accessibility->trusted = false;
        TextInsertionManager manager(std::move(accessibility), createKeySynthesizer(), createPasteboard());

        QVERIFY(manager.insertText(u" wörld"_qs));
        QVERIFY2(target.waitForText(u"Hello wörld"_qs), qPrintable(target.text()));
        QVERIFY(manager.insertText("!"));
        QVERIFY2(target.waitForText(u"Hello wörld!"_qs), qPrintable(target.text()));

        QTRY_COMPARE_WITH_TIMEOUT(ClipboardOwner::read(type), data, 5000);
    }

    void anotherApplicationTakingTheClipboardCountsAsAChange()
    {
        const std::unique_ptr<Pasteboard> pasteboard = createPasteboard();
        pasteboard->setString("ours");
        const quint64 ours = pasteboard->changeCount();
        QCOMPARE(ClipboardOwner::read("UTF8_STRING"), QByteArray("ours"));
        QCOMPARE(pasteboard->changeCount(), ours);

        ClipboardOwner owner("UTF8_STRING", "theirs");
        QVERIFY(pasteboard->changeCount() != ours);
    }

    // The clipboard restore waits for this: only another client fetching the text counts.
    void pastedTextStaysUnreadUntilAnotherClientFetchesIt()
    {
        const std::unique_ptr<Pasteboard> pasteboard = createPasteboard();
        pasteboard->setString("ours");
        QVERIFY(pasteboard->isUnread());
        QVERIFY(!pasteboard->contents().isEmpty());
        QVERIFY(!ClipboardOwner::read("TARGETS").isEmpty());
        QVERIFY(pasteboard->isUnread());

        QCOMPARE(ClipboardOwner::read("UTF8_STRING"), QByteArray("ours"));
        QVERIFY(!pasteboard->isUnread());

        pasteboard->setString("again");
        pasteboard->setContents({{"text/plain", "restored"}});
        QVERIFY(!pasteboard->isUnread());
    }

    // A synchronous call into our own process would wait for the event loop it blocks.
    void neverSearchesItsOwnProcess()
    {
        TextTarget target(Toolkit::qt, {"--text", "elsewhere"});
        QVERIFY2(target.start(), qPrintable(target.errors()));
        QWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        run("xdotool", {"windowfocus", "--sync", QString::number(window.winId())});
        const std::unique_ptr<Accessibility> accessibility = createAccessibility();

        QCOMPARE(accessibility->frontmostApplicationPid(), QCoreApplication::applicationPid());
        QCOMPARE(accessibility->focusedElement(), nullptr);
        QCOMPARE(accessibility->focusedElementOfApplication(QCoreApplication::applicationPid()), nullptr);
    }

    void trustFollowsTheAccessibilityBus()
    {
        const std::unique_ptr<Accessibility> accessibility = createAccessibility();
        const auto setEnabled = [](bool enabled) {
            run("gdbus", {"call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
                             "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                             enabled ? "<true>" : "<false>"});
        };
        setEnabled(false);
        const bool trustedWhileDisabled = accessibility->isProcessTrusted();
        accessibility->requestTrust();
        // The bus launcher may take a moment to switch on while the machine is busy.
        const bool trustedAfterRequest = QTest::qWaitFor([&] { return accessibility->isProcessTrusted(); }, 5000);
        setEnabled(true);

        QVERIFY(!trustedWhileDisabled);
        QVERIFY(trustedAfterRequest);
    }

    void erasesBackwardsEvenWithAModifierHeld()
    {
        TextTarget target(Toolkit::gtk, {"--text", "hello world"});
        QVERIFY2(target.start(), qPrintable(target.errors()));
        TextInsertionManager manager;
        // Control still down from the hotkey would turn BackSpace into "erase a word".
        run("xdotool", {"keydown", "ctrl"});
        manager.deleteBackwards(2);
        run("xdotool", {"keyup", "ctrl"});
        QVERIFY2(target.waitForText("hello wor"), qPrintable(target.text()));
    }

    // A modifier the user still holds is let go of before the keys go out; the window saw it go
    // down, and must not take its release for a tap of it: in a Qt window an Alt tap gives the
    // menu bar the keyboard, and the next keys would open menus.
    void aHeldModifierLetGoOfIsNoTapOfIt()
    {
        TextTarget target(Toolkit::qt, {"--menubar", "--multiline", "--text", "hello world"});
        QVERIFY2(target.start(), qPrintable(target.errors()));
        TextInsertionManager manager;
        run("xdotool", {"keydown", "alt"});
        manager.deleteBackwards(2);
        run("xdotool", {"keyup", "alt"});
        QVERIFY2(target.waitForText("hello wor"), qPrintable(target.text()));
        run("xdotool", {"type", "ds"});
        QVERIFY2(target.waitForText("hello words"), qPrintable(target.history().join(" | ")));
        QCOMPARE(target.otherReports(), QStringList());
    }

    // A VTE terminal running bash, in a window that pastes with Ctrl+Shift+V as terminal
    // applications do: found by its role on the accessibility bus, or by its window class when
    // it is not on the bus. Ctrl+V would reach the shell as its literal-next key and break the line.
    void pastesIntoATerminalWithItsOwnKeys_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::addRow("on the accessibility bus") << true;
        QTest::addRow("off the bus, known by its window class") << false;
    }

    void pastesIntoATerminalWithItsOwnKeys()
    {
        QFETCH(bool, accessible);
        QStringList arguments{"--terminal"};
        if (!accessible)
            arguments << "--window-class" << "kitty";
        TextTarget terminal(Toolkit::gtk, arguments);
        if (!accessible)
            terminal.setEnvironmentVariable("NO_AT_BRIDGE", "1");
        QVERIFY2(terminal.start(), qPrintable(terminal.errors()));
        QVERIFY2(terminal.waitForText("$"), qPrintable(terminal.text()));
        run("xdotool", {"type", "echo user "});
        QVERIFY2(terminal.waitForText("$ echo user"), qPrintable(terminal.text()));

        TextInsertionManager manager;
        const AccessibilityElementPtr element = manager.accessibility()->focusedElementOfApplication(terminal.pid());
        QCOMPARE(bool(element), accessible);
        if (element) {
            QCOMPARE(element->role(), QStringLiteral("AXTextArea"));
            QVERIFY(element->isTerminal());
        }
        QVERIFY(manager.insertText("Hello world."));
        QVERIFY2(terminal.waitForText("$ echo user Hello world."), qPrintable(terminal.text()));
        QVERIFY(manager.insertText(" Again"));
        QVERIFY2(terminal.waitForText("$ echo user Hello world. Again"), qPrintable(terminal.text()));

        // The line is whole: Return runs it.
        run("xdotool", {"key", "Return"});
        QVERIFY2(terminal.waitForText("$ echo user Hello world. Again\nuser Hello world. Again\n$"),
                 qPrintable(terminal.text()));
    }
};

PARLOVA_TEST_MAIN(TestTextInsertion)
#include "tst_textinsertion.moc"

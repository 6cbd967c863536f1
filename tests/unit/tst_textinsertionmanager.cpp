#include "Managers/TextInsertionManager.h"
#include "Platform/Fake/FakeAccessibility.h"
#include "Platform/Fake/FakeAccessibilityElement.h"
#include "Platform/Fake/FakeKeySynthesizer.h"
#include "Platform/Fake/FakePasteboard.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {
using Stroke = FakeKeySynthesizer::Stroke;
const Stroke paste{KeySynthesizer::keyV, KeySynthesizer::commandFlag};
const Stroke deleteKey{KeySynthesizer::keyDelete, 0};
const Stroke terminalPaste{KeySynthesizer::keyV, KeySynthesizer::controlFlag | KeySynthesizer::shiftFlag};
const Stroke emacsPaste{KeySynthesizer::keyInsert, KeySynthesizer::shiftFlag};
const QStringList emacs{"emacs", "Emacs"};
// Comfortably past the restore delay: how long a test waits to see that no restore comes, or that
// one due by then has come.
constexpr int restoreTimeoutMs = TextInsertionManager::pasteboardRestoreDelayMs * 4;

// A manager over fakes that stay reachable from the test.
struct Fixture {
    explicit Fixture(std::unique_ptr<FakePasteboard> pasteboardOwned = std::make_unique<FakePasteboard>())
    {
        auto accessibilityOwned = std::make_unique<FakeAccessibility>();
        auto keysOwned = std::make_unique<FakeKeySynthesizer>();
        accessibility = accessibilityOwned.get();
        keys = keysOwned.get();
        pasteboard = pasteboardOwned.get();
        manager = std::make_unique<TextInsertionManager>(
            std::move(accessibilityOwned), std::move(keysOwned), std::move(pasteboardOwned));
        accessibility->focused = element;
        // The focused application pastes what the clipboard holds at the moment its paste keys arrive.
        keys->onStroke = [this](const Stroke& stroke) {
            if (stroke == paste || stroke == emacsPaste)
                pastedTexts << pasteboard->string();
        };
    }

    // An element that edits nothing and so sends every insertion to the clipboard.
    void focusNothing() { accessibility->focused = nullptr; }
    // An Emacs frame as it shows on the accessibility bus: its focused element is a panel without
    // text that would take any write at its word.
    void focusEmacs()
    {
        accessibility->windowClass = emacs;
        element->roleName = QStringLiteral("AXUnknown");
        element->text.reset();
        element->selection.reset();
    }

    FakeAccessibility* accessibility = nullptr;
    FakeKeySynthesizer* keys = nullptr;
    FakePasteboard* pasteboard = nullptr;
    std::shared_ptr<FakeAccessibilityElement> element = std::make_shared<FakeAccessibilityElement>();
    std::unique_ptr<TextInsertionManager> manager;
    QStringList pastedTexts;
};

// A pasteboard that tells what it held when it was destroyed.
class WitnessPasteboard : public FakePasteboard {
public:
    explicit WitnessPasteboard(PasteboardContents& atDestruction) : m_atDestruction(atDestruction) {}
    ~WitnessPasteboard() override { m_atDestruction = contents(); }

private:
    PasteboardContents& m_atDestruction;
};

// Makes the fixture's element a terminal as VTE shows one on the accessibility bus: its screen is
// readable, writes to it are refused, and Ctrl+Shift+V pastes (after landAfterMs, as the program
// echoes it) what the clipboard held when the keys arrived. A negative delay ignores the paste.
void makeTerminal(Fixture& f, const QString& screen, int landAfterMs)
{
    f.element->roleName = QStringLiteral("AXTextArea");
    f.element->terminal = true;
    f.element->text = screen;
    f.element->selection = TextRange{screen.size(), 0};
    f.element->acceptsValue = f.element->acceptsSelectedText = false;
    f.keys->onStroke = [&f, landAfterMs](const Stroke& stroke) {
        if (stroke != terminalPaste || landAfterMs < 0)
            return;
        const QString pasted = f.pasteboard->string();
        // Dropped with the fixture: a test may end before a slow terminal echoes.
        QTimer::singleShot(landAfterMs, f.manager.get(), [&f, pasted] {
            f.element->text = *f.element->text + pasted;
            f.element->selection = TextRange{f.element->text->size(), 0};
        });
    };
}

// A terminal whose program keeps printing: its screen has grown at every look.
class PrintingTerminal : public FakeAccessibilityElement {
public:
    std::optional<QString> value() const override
    {
        ++m_looks;
        return text ? std::optional<QString>(*text + QString(m_looks, QLatin1Char('.'))) : std::nullopt;
    }

private:
    mutable int m_looks = 0;
};

const PasteboardContents userText{{"text/plain", "the user's words"}, {"text/html", "<b>the user's words</b>"}};
const PasteboardContents userImage{{"image/png", QByteArray("\x89PNG\r\n\x1a\n-image-bytes", 20)}};
} // namespace

class TestTextInsertionManager : public QObject {
    Q_OBJECT

private slots:
    void splicesAtTheCaret_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("location");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qint64>("caret");

        QTest::newRow("caret inside, no selection") << "Hello world" << 5LL << 0LL << "," << "Hello, world" << 6LL;
        QTest::newRow("selection of 5 units replaced") << "Hello world" << 6LL << 5LL << "there" << "Hello there" << 11LL;
        QTest::newRow("location past the end appends") << "abc" << 10LL << 0LL << "d" << "abcd" << 4LL;
        QTest::newRow("negative location means the start") << "abc" << -3LL << 0LL << "x" << "xabc" << 1LL;
        QTest::newRow("negative length inserts") << "abc" << 1LL << -2LL << "x" << "axbc" << 2LL;
        QTest::newRow("length past the end cut") << "abc" << 1LL << 10LL << "x" << "ax" << 2LL;
        QTest::newRow("emoji before the caret") << u"a😀b|cd"_qs << 4LL << 0LL << "X" << u"a😀bX|cd"_qs << 5LL;
        QTest::newRow("emoji in a replaced selection") << u"a😀😀b"_qs << 1LL << 2LL << "-" << u"a-😀b"_qs << 2LL;
        QTest::newRow("emoji inserted moves the caret 2") << "ab" << 1LL << 0LL << u"😀"_qs << u"a😀b"_qs << 3LL;
        QTest::newRow("empty field") << "" << 0LL << 0LL << "Hi" << "Hi" << 2LL;
    }

    void splicesAtTheCaret()
    {
        QFETCH(QString, value);
        QFETCH(qint64, location);
        QFETCH(qint64, length);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(qint64, caret);
        Fixture f;
        f.element->text = value;
        f.element->selection = TextRange{location, length};

        QVERIFY(f.manager->insertText(text));

        QCOMPARE(f.element->text, expected);
        QCOMPARE(f.element->selection, (TextRange{caret, 0}));
        QCOMPARE(f.element->writes, (QStringList{"value:" + expected, QStringLiteral("range:%1,0").arg(caret)}));
        QVERIFY(f.keys->strokes.isEmpty());
        QCOMPARE(f.pasteboard->writes(), 0);
        QCOMPARE(f.manager->lastInsertedText(), text);
    }

    void emptyTextTouchesNothing()
    {
        Fixture f;
        f.element->text = "abc";
        f.element->selection = TextRange{1, 0};
        f.manager->insertText("first");
        f.element->writes.clear();
        QSignalSpy changed(f.manager.get(), &TextInsertionManager::lastInsertedTextChanged);

        QVERIFY(!f.manager->insertText(QString()));

        QVERIFY(f.element->writes.isEmpty());
        QVERIFY(f.keys->strokes.isEmpty());
        QCOMPARE(f.pasteboard->writes(), 0);
        QCOMPARE(f.manager->lastInsertedText(), QStringLiteral("first"));
        QCOMPARE(changed.count(), 0);
    }

    // Which way the text goes when the element cannot take it whole.
    void fallsBackStepByStep_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("stringValue");
        QTest::addColumn<bool>("range");
        QTest::addColumn<bool>("acceptsValue");
        QTest::addColumn<bool>("acceptsSelectedText");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<bool>("pasted");

        const QStringList selectedText{"selectedText:hi"};
        QTest::newRow("value is no string (checkbox)") << true << true << false << true << true << true << selectedText << false;
        QTest::newRow("no range") << true << true << true << false << true << true << selectedText << false;
        QTest::newRow("value write refused") << true << true << true << true << false << true
                                             << QStringList{"value:abhi", "selectedText:hi"} << false;
        QTest::newRow("selected text refused too") << true << true << false << true << true << false << selectedText << true;
        QTest::newRow("no focused element") << true << false << true << true << true << true << QStringList{} << true;
        QTest::newRow("not trusted") << false << true << true << true << true << true << QStringList{} << true;
    }

    void fallsBackStepByStep()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, focused);
        QFETCH(bool, stringValue);
        QFETCH(bool, range);
        QFETCH(bool, acceptsValue);
        QFETCH(bool, acceptsSelectedText);
        QFETCH(QStringList, writes);
        QFETCH(bool, pasted);
        Fixture f;
        f.accessibility->trusted = trusted;
        if (!focused)
            f.focusNothing();
        f.element->text = stringValue ? std::optional<QString>("ab") : std::nullopt;
        f.element->selection = range ? std::optional<TextRange>(TextRange{2, 0}) : std::nullopt;
        f.element->acceptsValue = acceptsValue;
        f.element->acceptsSelectedText = acceptsSelectedText;

        QVERIFY(f.manager->insertText("hi"));

        QCOMPARE(f.element->writes, writes);
        QCOMPARE(f.pastedTexts, pasted ? QStringList{"hi"} : QStringList{});
        if (pasted)
            QVERIFY(f.keys->preparations > 0);
    }

    // Fields that do not store the text as given. Whatever the field made of the text, it lands
    // once: a write that changed the field is the insertion, and only a field left unchanged gets
    // the next way. What is counted is what the field now shows in front of the caret.
    void typesOnceWhateverTheFieldMakesOfIt_data()
    {
        QTest::addColumn<bool>("capitals");
        QTest::addColumn<int>("maximumLength");
        QTest::addColumn<bool>("acceptsValue");
        QTest::addColumn<bool>("acceptsSelectedText");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("counted");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("pastes");

        const QStringList value{"value:Note: hello world"};
        const QStringList both{"value:Note: hello world", "selectedText:hello world"};
        QTest::newRow("takes the text as given") << false << -1 << true << true << "Note: hello world" << 11
                                                 << value << 0;
        QTest::newRow("reformats to capitals") << true << -1 << true << true << "NOTE: HELLO WORLD" << 11 << value
                                               << 0;
        QTest::newRow("cuts at its maximum length") << false << 10 << true << true << "Note: hell" << 4 << value << 0;
        QTest::newRow("full at its maximum length") << false << 6 << true << true << "Note: " << 11 << both << 1;
        // A paste cannot be read back: it counts as given, and a read-only field ignores it.
        QTest::newRow("refuses (read-only)") << false << -1 << false << false << "Note: " << 11 << both << 1;
        QTest::newRow("refuses the value, reformats at the caret") << true << -1 << false << true
                                                                   << "NOTE: HELLO WORLD" << 11 << both << 0;
        QTest::newRow("refuses the value, cuts at the caret") << false << 8 << false << true << "Note: he" << 2
                                                              << both << 0;
    }

    void typesOnceWhateverTheFieldMakesOfIt()
    {
        QFETCH(bool, capitals);
        QFETCH(int, maximumLength);
        QFETCH(bool, acceptsValue);
        QFETCH(bool, acceptsSelectedText);
        QFETCH(QString, expected);
        QFETCH(int, counted);
        QFETCH(QStringList, writes);
        QFETCH(int, pastes);
        Fixture f;
        f.element->text = QStringLiteral("Note: ");
        f.element->selection = TextRange{6, 0};
        if (capitals)
            f.element->reformat = [](const QString& value) { return value.toUpper(); };
        if (maximumLength >= 0)
            f.element->maximumLength = maximumLength;
        f.element->acceptsValue = acceptsValue;
        f.element->acceptsSelectedText = acceptsSelectedText;

        const InsertionResult result = f.manager->insert(QStringLiteral("hello world"));

        QVERIFY(result.landed);
        QCOMPARE(f.element->text, expected);
        QCOMPARE(result.characters, counted);
        QCOMPARE(result.pasted, pastes > 0);
        QCOMPARE(f.element->writes.filter(QRegularExpression("^(value|selectedText):")), writes);
        QCOMPARE(f.pastedTexts.size(), pastes);
        // The caret follows what landed, so that the next piece and the final deletion meet it.
        if (pastes == 0)
            QCOMPARE(f.element->selection, (TextRange{qint64(expected.size()), 0}));
    }

    // A write that the application does not answer (it is busy) may still be carried out: if
    // the field cannot be read after it either, the text counts as landed, and no other way is
    // tried, which would type it a second time. Nothing of it is ever to be taken away again.
    void anUnansweredWriteIsNeverMadeAgain_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("range");
        QTest::addColumn<bool>("acceptsValue");
        QTest::addColumn<bool>("readableAfter");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<int>("counted");

        QTest::newRow("value written, no answer") << false << true << true << false << QStringList{"value:Dear Bob"}
                                                  << "Dear Bob" << true << 0;
        QTest::newRow("value refused, no answer") << false << true << false << false << QStringList{"value:Dear Bob"}
                                                  << "Dear " << true << 0;
        QTest::newRow("no range, text at the caret, no answer")
            << false << false << true << false << QStringList{"selectedText:Bob"} << "Dear " << true << 0;
        QTest::newRow("value taken, unreadable after") << true << true << true << false << QStringList{"value:Dear Bob"}
                                                       << "Dear Bob" << false << 3;
        QTest::newRow("value refused, readable after: at the caret instead")
            << true << true << false << true << QStringList{"value:Dear Bob", "selectedText:Bob"} << "Dear Bob" << false
            << 3;
    }

    void anUnansweredWriteIsNeverMadeAgain()
    {
        QFETCH(bool, answers);
        QFETCH(bool, range);
        QFETCH(bool, acceptsValue);
        QFETCH(bool, readableAfter);
        QFETCH(QStringList, writes);
        QFETCH(QString, expected);
        QFETCH(bool, uncertain);
        QFETCH(int, counted);
        Fixture f;
        f.element->text = QStringLiteral("Dear ");
        f.element->selection = range ? std::optional<TextRange>(TextRange{5, 0}) : std::nullopt;
        f.element->answersWrites = answers;
        f.element->acceptsValue = acceptsValue;
        if (!readableAfter && answers) {
            // Answers the write, then hangs.
            f.element->reformat = [&f](const QString& value) {
                f.element->busy = true;
                return value;
            };
        }

        const InsertionResult result = f.manager->insert(QStringLiteral("Bob"));

        QVERIFY(result.landed);
        QCOMPARE(result.uncertain, uncertain);
        QCOMPARE(result.characters, counted);
        QCOMPARE(f.element->writes.filter(QRegularExpression("^(value|selectedText):")), writes);
        f.element->busy = false;
        QCOMPARE(f.element->text, expected);
        QVERIFY(f.keys->strokes.isEmpty());
        QCOMPARE(f.pasteboard->writes(), 0);
    }

    // Streamed text goes away by its place in the field, and only while every piece of it is
    // still there exactly as it landed. Each row types the pieces into "Dear " (caret at its end),
    // with the user's actions between them: "@N" puts the caret at N, "+T" types T at the caret,
    // "!N" changes the character at N. What remains and where the caret ends is given.
    void removesStreamedTextByItsPlace_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qint64>("caret");

        QTest::newRow("range intact") << QStringList{"Hello", " world"} << true << "Dear " << 5LL;
        QTest::newRow("caret moved into the user's text") << QStringList{"Hello", " world", "@2"} << true << "Dear "
                                                          << 2LL;
        QTest::newRow("caret moved into the streamed text") << QStringList{"Hello", " world", "@8"} << true << "Dear "
                                                            << 5LL;
        QTest::newRow("caret moved, next piece went there")
            << QStringList{"Hello", "@0", " world"} << true << "Dear " << 0LL;
        QTest::newRow("user typed after the streamed text")
            << QStringList{"Hello", " world", "+ Bob"} << true << "Dear  Bob" << 9LL;
        QTest::newRow("user typed in front of the streamed text")
            << QStringList{"Hello", "@0", "+Oh "} << false << "Oh Dear Hello" << 3LL;
        QTest::newRow("text edited inside the range")
            << QStringList{"Hello", " world", "!7"} << false << "Dear He?lo world" << 16LL;
        QTest::newRow("piece typed into the middle of another")
            << QStringList{"Hello", "@7", " world"} << false << "Dear He worldllo" << 13LL;
    }

    void removesStreamedTextByItsPlace()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, removed);
        QFETCH(QString, expected);
        QFETCH(qint64, caret);
        Fixture f;
        f.element->text = QStringLiteral("Dear ");
        f.element->selection = TextRange{5, 0};
        QList<InsertionResult> pieces;
        for (const QString& step : steps) {
            const QString argument = step.mid(1);
            const qint64 at = f.element->selection->location;
            if (step.startsWith('@')) {
                f.element->selection = TextRange{argument.toLongLong(), 0};
            } else if (step.startsWith('+')) {
                f.element->text = f.element->text->left(at) + argument + f.element->text->mid(at);
                f.element->selection = TextRange{at + argument.size(), 0};
            } else if (step.startsWith('!')) {
                (*f.element->text)[argument.toInt()] = QLatin1Char('?');
            } else {
                const InsertionResult piece = f.manager->insert(step);
                QVERIFY(piece.range);
                pieces << piece;
            }
        }
        f.element->writes.clear();

        QCOMPARE(f.manager->removeInsertedText(pieces), removed);

        QCOMPARE(f.element->text, expected);
        QCOMPARE(f.element->selection, (TextRange{caret, 0}));
        if (!removed)
            QVERIFY(f.element->writes.isEmpty());
        QVERIFY(f.keys->strokes.isEmpty());
    }

    // Nothing is taken away by place in a field that lost the focus, from a piece that may not
    // have landed, or from a field that cannot be read.
    void removesByPlaceOnlyWhereItIsKnown()
    {
        Fixture f;
        f.element->text = QStringLiteral("Dear ");
        f.element->selection = TextRange{5, 0};
        const QList<InsertionResult> pieces{f.manager->insert(QStringLiteral("Bob"))};

        f.accessibility->focused = std::make_shared<FakeAccessibilityElement>();
        QVERIFY(!f.manager->removeInsertedText(pieces));
        f.accessibility->focused = f.element;
        QList<InsertionResult> uncertain = pieces;
        uncertain.first().uncertain = true;
        QVERIFY(!f.manager->removeInsertedText(uncertain));
        f.element->busy = true;
        QVERIFY(!f.manager->removeInsertedText(pieces));
        f.element->busy = false;
        QCOMPARE(f.element->text, QStringLiteral("Dear Bob"));

        QVERIFY(f.manager->removeInsertedText(pieces));
        QCOMPARE(f.element->text, QStringLiteral("Dear "));
    }

    // Characters are counted as the Delete key erases them, not in UTF-16 units.
    void countsWhatLandedInCharacters()
    {
        Fixture f;
        f.element->text = QString();
        f.element->selection = TextRange{0, 0};
        f.element->maximumLength = 7;
        const InsertionResult result = f.manager->insert(u"ok 👍🏽 and more"_qs);
        QCOMPARE(f.element->text, u"ok 👍🏽"_qs);
        QCOMPARE(result.characters, 4);
        QCOMPARE(f.element->selection, (TextRange{7, 0}));
    }

    void refusedCaretMoveStillCountsAsInserted()
    {
        Fixture f;
        f.element->text = "ab";
        f.element->selection = TextRange{1, 0};
        f.element->acceptsSelectedTextRange = false;

        QVERIFY(f.manager->insertText("X"));

        QCOMPARE(f.element->text, QStringLiteral("aXb"));
        QVERIFY(f.pastedTexts.isEmpty());
    }

    // The user's clipboard, whatever it holds, comes back once the pastes are over.
    void pasteRestoresTheWholeClipboard_data()
    {
        QTest::addColumn<PasteboardContents>("before");
        QTest::addColumn<bool>("emacs");
        QTest::newRow("text in two formats") << userText << false;
        QTest::newRow("only an image") << userImage << false;
        QTest::newRow("text, pasted into an Emacs frame") << userText << true;
    }

    void pasteRestoresTheWholeClipboard()
    {
        QFETCH(PasteboardContents, before);
        QFETCH(bool, emacs);
        Fixture f;
        if (emacs)
            f.focusEmacs();
        else
            f.focusNothing();
        f.pasteboard->changeFromOutside(before);

        QVERIFY(f.manager->insertText("dictated"));

        QCOMPARE(f.pastedTexts, QStringList{"dictated"});
        QCOMPARE(f.keys->strokes, QList<Stroke>{emacs ? emacsPaste : paste});
        QCOMPARE(f.element->writes, QStringList{});
        QCOMPARE(f.pasteboard->string(), QStringLiteral("dictated"));
        QTRY_COMPARE_WITH_TIMEOUT(f.pasteboard->contents(), before, hangGuardMs);
    }

    void overlappingPastesRestoreTheUsersClipboardOnce()
    {
        Fixture f;
        f.focusNothing();
        f.pasteboard->changeFromOutside(userImage);
        const int writesBefore = f.pasteboard->writes();

        // Streamed pieces, then the final text, each well within the restore delay of the last.
        for (const char* piece : {"Hello", " world", "Hello world."}) {
            QVERIFY(f.manager->insertText(piece));
            QTest::qWait(TextInsertionManager::pasteboardRestoreDelayMs / 3);
            QCOMPARE(f.pasteboard->string(), QString::fromUtf8(piece));
        }

        QTRY_COMPARE_WITH_TIMEOUT(f.pasteboard->contents(), userImage, hangGuardMs);
        QCOMPARE(f.pastedTexts, (QStringList{"Hello", " world", "Hello world."}));
        QCOMPARE(f.pasteboard->writes() - writesBefore, 3 + 1);
        QTest::qWait(TextInsertionManager::pasteboardRestoreDelayMs * 2);
        QCOMPARE(f.pasteboard->writes() - writesBefore, 3 + 1);
    }

    void aClipboardChangedMeanwhileIsLeftAlone()
    {
        Fixture f;
        f.focusNothing();
        f.pasteboard->changeFromOutside(userText);
        f.manager->insertText("dictated");
        const PasteboardContents copiedMeanwhile{{"text/plain", "copied meanwhile"}};
        f.pasteboard->changeFromOutside(copiedMeanwhile);
        const int writes = f.pasteboard->writes();

        QTest::qWait(restoreTimeoutMs);

        QCOMPARE(f.pasteboard->contents(), copiedMeanwhile);
        QCOMPARE(f.pasteboard->writes(), writes);
    }

    // Where a paste fetches the text from us, a target slow to take it must not get the user's
    // old clipboard instead; one that never takes it gets the clipboard back all the same.
    void theRestoreWaitsForTheTargetToFetchThePaste()
    {
        Fixture f;
        f.focusNothing();
        f.pasteboard->waitForReaders();
        f.pasteboard->changeFromOutside(userImage);
        f.manager->insertText("dictated");

        QTest::qWait(TextInsertionManager::pasteboardRestoreDelayMs * 2);
        QCOMPARE(f.pasteboard->string(), QStringLiteral("dictated"));
        f.pasteboard->readByTarget();
        QTRY_COMPARE_WITH_TIMEOUT(f.pasteboard->contents(), userImage, hangGuardMs);

        f.manager->insertText("never fetched");
        QTest::qWait(TextInsertionManager::pasteboardRestoreDelayMs * 2);
        QCOMPARE(f.pasteboard->string(), QStringLiteral("never fetched"));
        QTRY_COMPARE_WITH_TIMEOUT(f.pasteboard->contents(), userImage,
            TextInsertionManager::pasteboardRestoreDelayMs + TextInsertionManager::pasteboardReadWaitMs
                + restoreTimeoutMs);
    }

    void anEmptyClipboardKeepsTheInsertedText()
    {
        Fixture f;
        f.focusNothing();
        f.manager->insertText("dictated");
        QTest::qWait(restoreTimeoutMs);
        QCOMPARE(f.pasteboard->string(), QStringLiteral("dictated"));
        QCOMPARE(f.pasteboard->writes(), 1);
    }

    void eachRunOfPastesSavesTheClipboardAfresh()
    {
        Fixture f;
        f.focusNothing();
        f.pasteboard->changeFromOutside(userText);
        f.manager->insertText("one");
        QTRY_COMPARE_WITH_TIMEOUT(f.pasteboard->contents(), userText, hangGuardMs);

        f.pasteboard->changeFromOutside(userImage);
        f.manager->insertText("two");
        QTRY_COMPARE_WITH_TIMEOUT(f.pasteboard->contents(), userImage, hangGuardMs);
    }

    void aPasteThatCannotBePostedReportsFailure()
    {
        Fixture f;
        f.focusNothing();
        f.keys->posts = false;
        f.pasteboard->changeFromOutside(userText);

        QVERIFY(!f.manager->insertText("dictated"));

        QTRY_COMPARE_WITH_TIMEOUT(f.pasteboard->contents(), userText, hangGuardMs);
    }

    void quittingWithARestorePendingRestoresAtOnce()
    {
        PasteboardContents atDestruction;
        Fixture f(std::make_unique<WitnessPasteboard>(atDestruction));
        f.focusNothing();
        f.pasteboard->changeFromOutside(userText);
        f.manager->insertText("dictated");

        f.manager.reset();

        QCOMPARE(atDestruction, userText);
    }

    void deleteBackwardsPressesDelete_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("presses");
        QTest::newRow("negative") << -2 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("three") << 3 << 3;
    }

    void deleteBackwardsPressesDelete()
    {
        QFETCH(int, count);
        QFETCH(int, presses);
        Fixture f;

        f.manager->deleteBackwards(count);

        QCOMPARE(f.keys->strokes, QList<Stroke>(presses, deleteKey));
        QCOMPARE(f.keys->preparations > 0, presses > 0);
        QCOMPARE(f.pasteboard->writes(), 0);
    }

    // The controller erases streamed text only while the element that received it has the focus.
    void tellsWhetherTheTargetStillHasTheFocus()
    {
        Fixture f;
        f.element->text = "";
        f.element->selection = TextRange{0, 0};
        f.manager->insertText("streamed");
        const AccessibilityElementPtr target = f.manager->lastInsertionTarget();
        QCOMPARE(target, f.element);
        QVERIFY(f.manager->hasFocus(target));

        f.accessibility->focused = std::make_shared<FakeAccessibilityElement>();
        QVERIFY(!f.manager->hasFocus(target));
        f.accessibility->focused = f.element;
        f.accessibility->trusted = false;
        QVERIFY(!f.manager->hasFocus(target));
        QVERIFY(!f.manager->hasFocus(nullptr));
    }

    void anInsertionWithoutFocusedElementForgetsTheTarget()
    {
        Fixture f;
        f.element->text = "";
        f.element->selection = TextRange{0, 0};
        f.manager->insertText("one");
        f.focusNothing();

        f.manager->insertText("two");

        QCOMPARE(f.manager->lastInsertionTarget(), nullptr);
    }

    void permissionIsAskedAfresh()
    {
        Fixture f;
        f.accessibility->trusted = false;
        QVERIFY(!f.manager->hasAccessibilityPermission());
        f.accessibility->trusted = true;
        QVERIFY(f.manager->hasAccessibilityPermission());
    }

    // Ctrl+V reaches a terminal's shell as its literal-next key: terminals get Ctrl+Shift+V. The
    // element's role decides; the window's class only where the element cannot be read. Ctrl+V
    // scrolls in Emacs: its frames get Shift+Insert, whatever their element. Emacs names its
    // windows' class after the name it was started by (the instance is whatever -name gave).
    void pastesIntoTerminalsWithTheirOwnKeys_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QStringList>("windowClass");
        QTest::addColumn<QString>("keys");

        const QStringList konsole{"konsole", "konsole"};
        QTest::newRow("field that takes no writes") << true << "field" << QStringList{} << "Ctrl+V";
        QTest::newRow("terminal") << true << "terminal" << QStringList{} << "Ctrl+Shift+V";
        QTest::newRow("field in a terminal's window (its find bar)") << true << "field" << konsole << "Ctrl+V";
        QTest::newRow("element without a role, terminal window") << true << "no role" << konsole << "Ctrl+Shift+V";
        QTest::newRow("no element, GNOME Terminal")
            << true << "none" << QStringList{"gnome-terminal-server", "Gnome-terminal"} << "Ctrl+Shift+V";
        QTest::newRow("no element, Xfce Terminal")
            << true << "none" << QStringList{"xfce4-terminal", "Xfce4-terminal"} << "Ctrl+Shift+V";
        QTest::newRow("no element, Tilix") << true << "none" << QStringList{"tilix", "Tilix"} << "Ctrl+Shift+V";
        QTest::newRow("no element, kitty") << true << "none" << QStringList{"kitty", "kitty"} << "Ctrl+Shift+V";
        QTest::newRow("no element, Alacritty") << true << "none" << QStringList{"Alacritty", "Alacritty"} << "Ctrl+Shift+V";
        QTest::newRow("no element, st") << true << "none" << QStringList{"st-256color", "St"} << "Ctrl+Shift+V";
        QTest::newRow("no element, an editor") << true << "none" << QStringList{"gedit", "Gedit"} << "Ctrl+V";
        QTest::newRow("no element, no window class") << true << "none" << QStringList{} << "Ctrl+V";
        QTest::newRow("not trusted, Konsole") << false << "terminal" << konsole << "Ctrl+Shift+V";
        // Their shell would take any paste keys as control characters.
        QTest::newRow("no element, xterm") << true << "none" << QStringList{"xterm", "XTerm"} << "none";
        QTest::newRow("not trusted, rxvt") << false << "terminal" << QStringList{"urxvt", "URxvt"} << "none";
        QTest::newRow("not trusted, an editor") << false << "terminal" << QStringList{"kate", "kate"} << "Ctrl+V";
        QTest::newRow("Emacs frame, its panel") << true << "panel" << emacs << "Shift+Insert";
        QTest::newRow("Emacs frame, no element") << true << "none" << emacs << "Shift+Insert";
        QTest::newRow("not trusted, Emacs frame") << false << "panel" << emacs << "Shift+Insert";
        QTest::newRow("Emacs frame named by -name") << true << "panel" << QStringList{"notes", "Emacs"} << "Shift+Insert";
        QTest::newRow("Emacs frame started as emacs-gtk, or its server's (emacsclient -c)")
            << true << "panel" << QStringList{"emacs-gtk", "Emacs-gtk"} << "Shift+Insert";
        QTest::newRow("Emacs frame started as emacs-gtk, named by -name")
            << true << "panel" << QStringList{"notes", "Emacs-gtk"} << "Shift+Insert";
        QTest::newRow("not trusted, Emacs frame started as emacs-lucid")
            << false << "panel" << QStringList{"emacs-lucid", "Emacs-lucid"} << "Shift+Insert";
        QTest::newRow("no element, Emacs frame started as emacs-pgtk")
            << true << "none" << QStringList{"emacs-pgtk", "Emacs-pgtk"} << "Shift+Insert";
        QTest::newRow("Emacs frame started as emacs-29")
            << true << "panel" << QStringList{"emacs-29", "Emacs-29"} << "Shift+Insert";
        QTest::newRow("Emacs frame started as emacs29")
            << true << "panel" << QStringList{"emacs29", "Emacs29"} << "Shift+Insert";
        QTest::newRow("Emacs frame started as emacs-29.1")
            << true << "panel" << QStringList{"emacs-29-1", "Emacs-29.1"} << "Shift+Insert";
        QTest::newRow("Emacs frame started as emacs23-x")
            << true << "panel" << QStringList{"emacs23-x", "Emacs23-x"} << "Shift+Insert";
        // Other distributions name their builds as they like, after the name and its version.
        QTest::newRow("Emacs frame started as emacs-gtk+x11")
            << true << "panel" << QStringList{"emacs-gtk_x11", "Emacs-gtk+x11"} << "Shift+Insert";
        QTest::newRow("Emacs frame started as emacs-snapshot")
            << true << "panel" << QStringList{"emacs-snapshot", "Emacs-snapshot"} << "Shift+Insert";
        QTest::newRow("no element, Emacs frame started as emacs-notes")
            << true << "none" << QStringList{"emacs-notes", "Emacs-notes"} << "Shift+Insert";
        QTest::newRow("no element, Emacs frame started as emacs29-notes")
            << true << "none" << QStringList{"emacs29-notes", "Emacs29-notes"} << "Shift+Insert";
        // Other applications whose names start like it, and a terminal named after it.
        QTest::newRow("no element, xemacs-notes-viewer")
            << true << "none" << QStringList{"xemacs-notes-viewer", "Xemacs-notes-viewer"} << "Ctrl+V";
        QTest::newRow("no element, emacsnotes") << true << "none" << QStringList{"emacsnotes", "Emacsnotes"} << "Ctrl+V";
        QTest::newRow("no element, kitty named emacs by --name")
            << true << "none" << QStringList{"emacs", "kitty"} << "Ctrl+Shift+V";
    }

    void pastesIntoTerminalsWithTheirOwnKeys()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, element);
        QFETCH(QStringList, windowClass);
        QFETCH(QString, keys);
        const QHash<QString, QList<Stroke>> strokes{{"Ctrl+V", {paste}}, {"Ctrl+Shift+V", {terminalPaste}},
            {"Shift+Insert", {emacsPaste}}, {"none", {}}};
        const bool pastes = keys != QLatin1String("none");
        Fixture f;
        f.accessibility->trusted = trusted;
        f.accessibility->windowClass = windowClass;
        f.element->text = QStringLiteral("$ ");
        f.element->selection = TextRange{2, 0};
        f.element->acceptsValue = f.element->acceptsSelectedText = false;
        f.element->terminal = element == QLatin1String("terminal");
        if (element == QLatin1String("no role"))
            f.element->roleName.reset();
        if (element == QLatin1String("none"))
            f.focusNothing();
        if (element == QLatin1String("panel")) {
            f.focusEmacs();
            f.accessibility->windowClass = windowClass;
        }
        // A terminal echoes what it pastes.
        f.keys->onStroke = [&f](const Stroke& stroke) {
            if (stroke == terminalPaste)
                f.element->text = *f.element->text + f.pasteboard->string();
        };

        QCOMPARE(f.manager->insertText("hi"), pastes);
        QCOMPARE(f.keys->strokes, strokes.value(keys));
        QCOMPARE(f.pasteboard->writes(), pastes ? 1 : 0);
        if (element == QLatin1String("panel"))
            QCOMPARE(f.element->writes, QStringList{});
    }

    // A terminal is pasted into once, and never written to: a write that it refuses looks as if
    // it landed when its screen changes meanwhile (program output, a prompt that redraws, the echo
    // of earlier keys). Like any paste, it counts as landed once its keys are posted: neither its
    // screen nor the clipboard tells whether it took the paste (a clipboard manager fetches every
    // new clipboard at once).
    void aTerminalIsOnlyPastedIntoOnce_data()
    {
        QTest::addColumn<bool>("onTheBus");
        QTest::addColumn<bool>("busyScreen");
        QTest::addColumn<int>("landAfterMs");

        QTest::newRow("on the bus") << true << false << 0;
        QTest::newRow("on the bus, a program prints meanwhile") << true << true << 0;
        QTest::newRow("on the bus, slow to echo") << true << false << 1500;
        QTest::newRow("on the bus, ignores the paste") << true << false << -1;
        QTest::newRow("off the bus, a clipboard manager fetches at once") << false << false << 1500;
    }

    void aTerminalIsOnlyPastedIntoOnce()
    {
        QFETCH(bool, onTheBus);
        QFETCH(bool, busyScreen);
        QFETCH(int, landAfterMs);
        Fixture f;
        f.pasteboard->waitForReaders();
        if (busyScreen) {
            // Its screen shows something new at each look.
            auto busy = std::make_shared<PrintingTerminal>();
            f.element = busy;
            f.accessibility->focused = busy;
        }
        makeTerminal(f, QStringLiteral("$ echo "), landAfterMs);
        if (!onTheBus) {
            f.focusNothing();
            f.accessibility->windowClass = QStringList{"xfce4-terminal", "Xfce4-terminal"};
            const auto paste = f.keys->onStroke;
            f.keys->onStroke = [&f, paste](const Stroke& stroke) {
                f.pasteboard->readByTarget();
                paste(stroke);
            };
        }

        QVERIFY(f.manager->isFocusInTerminal());
        QVERIFY(f.manager->insertText("hi"));

        QCOMPARE(f.element->writes, QStringList{});
        QCOMPARE(f.keys->strokes, QList<Stroke>{terminalPaste});
        QCOMPARE(f.pasteboard->writes(), 1);
    }

    // Where the focus is a terminal, by the element's role or, where that cannot be read, by the
    // window's class; terminals without paste keys count too.
    void tellsWhetherTheFocusIsInATerminal_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QStringList>("windowClass");
        QTest::addColumn<bool>("terminal");

        const QStringList konsole{"konsole", "konsole"};
        QTest::newRow("terminal element") << true << "terminal" << QStringList{} << true;
        QTest::newRow("text field") << true << "field" << QStringList{} << false;
        QTest::newRow("find bar in a terminal's window") << true << "field" << konsole << false;
        QTest::newRow("no element, Konsole") << true << "none" << konsole << true;
        QTest::newRow("not trusted, kitty") << false << "field" << QStringList{"kitty", "kitty"} << true;
        QTest::newRow("no element, xterm") << true << "none" << QStringList{"xterm", "XTerm"} << true;
        QTest::newRow("no element, an editor") << true << "none" << QStringList{"gedit", "Gedit"} << false;
        // Realtime dictation streams into it as into any pasted-into window.
        QTest::newRow("Emacs frame") << true << "panel" << emacs << false;
    }

    void tellsWhetherTheFocusIsInATerminal()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, element);
        QFETCH(QStringList, windowClass);
        QFETCH(bool, terminal);
        Fixture f;
        f.accessibility->trusted = trusted;
        f.accessibility->windowClass = windowClass;
        f.element->terminal = element == QLatin1String("terminal");
        if (element == QLatin1String("none"))
            f.focusNothing();
        QCOMPARE(f.manager->isFocusInTerminal(), terminal);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestTextInsertionManager)
#include "tst_textinsertionmanager.moc"

// The pill's typing effect: what is on show after each new live text, character by character.
#include "TestMain.h"
#include "TestSupport.h"
#include "Views/TypingReveal.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Every value the shown text takes, in order.
class ShownTexts {
public:
    explicit ShownTexts(TypingReveal& reveal)
        : m_reveal(reveal)
    {
        QObject::connect(&reveal, &TypingReveal::displayedTextChanged, &reveal,
                         [this] { m_values.append(m_reveal.displayedText()); });
    }
    QStringList values() const { return m_values; }
    void clear() { m_values.clear(); }

private:
    TypingReveal& m_reveal;
    QStringList m_values;
};

bool waitUntilSettled(TypingReveal& reveal)
{
    return QTest::qWaitFor([&] { return !reveal.isRevealing(); }, hangGuardMs);
}

} // namespace

class TestTypingReveal : public QObject {
    Q_OBJECT

private slots:
    void revealsOneCharacterAtATime_data();
    void revealsOneCharacterAtATime();
    void otherTextsReplaceAtOnce_data();
    void otherTextsReplaceAtOnce();
    void aNewTextMidRevealContinuesFromWhatIsShown();
    void aNewTextMidRevealThatDiffersLeavesNoStaleCharacters();
    void emptyingMidRevealStaysEmpty();
    void theTextPresentAtCreationIsNotRevealed();
};

void TestTypingReveal::revealsOneCharacterAtATime_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("five characters from nothing")
        << "" << "Hello" << QStringList{"H", "He", "Hel", "Hell", "Hello"};
    QTest::newRow("six more characters")
        << "Hello" << "Hello world" << QStringList{"Hello ", "Hello w", "Hello wo", "Hello wor", "Hello worl", "Hello world"};
    // User-perceived characters: a family emoji and a flag are one step each, an accent stays on its letter.
    QTest::newRow("grapheme clusters")
        << "Hi" << QString::fromUtf8("Hi 👨‍👩‍👧 🇵🇱e\u0301")
        << QStringList{"Hi ", QString::fromUtf8("Hi 👨‍👩‍👧"), QString::fromUtf8("Hi 👨‍👩‍👧 "),
                       QString::fromUtf8("Hi 👨‍👩‍👧 🇵🇱"), QString::fromUtf8("Hi 👨‍👩‍👧 🇵🇱e\u0301")};
}

void TestTypingReveal::revealsOneCharacterAtATime()
{
    QFETCH(QString, shown);
    QFETCH(QString, text);
    QFETCH(QStringList, steps);

    TypingReveal reveal;
    reveal.setInterval(5);
    reveal.setText(shown);
    QVERIFY(waitUntilSettled(reveal));
    QCOMPARE(reveal.displayedText(), shown);

    ShownTexts texts(reveal);
    QSignalSpy appended(&reveal, &TypingReveal::appended);
    reveal.setText(text);
    // The first character appears at once, the others one interval apart.
    QCOMPARE(reveal.displayedText(), steps.first());
    QVERIFY(waitUntilSettled(reveal));
    QCOMPARE(texts.values().join(" / "), steps.join(" / "));
    QCOMPARE(appended.count(), steps.size());
}

void TestTypingReveal::otherTextsReplaceAtOnce_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");

    QTest::newRow("shares only a part") << "Hello" << "Help";
    QTest::newRow("shorter") << "Hello world" << "Hello";
    QTest::newRow("as long, different") << "Hello" << "Jello";
    QTest::newRow("begins differently") << "Hello" << "Oh, Hello there";
    QTest::newRow("emptied") << "Hello" << "";
}

void TestTypingReveal::otherTextsReplaceAtOnce()
{
    QFETCH(QString, shown);
    QFETCH(QString, text);

    TypingReveal reveal;
    reveal.setInterval(5);
    reveal.setText(shown);
    QVERIFY(waitUntilSettled(reveal));

    ShownTexts texts(reveal);
    QSignalSpy replaced(&reveal, &TypingReveal::replaced);
    reveal.setText(text);
    QCOMPARE(reveal.displayedText(), text);
    QVERIFY(!reveal.isRevealing());
    QTest::qWait(30);
    QCOMPARE(texts.values(), QStringList{text});
    QCOMPARE(replaced.count(), 1);
}

void TestTypingReveal::aNewTextMidRevealContinuesFromWhatIsShown()
{
    TypingReveal reveal;
    reveal.setInterval(20);
    reveal.setText("Hello");
    QVERIFY(QTest::qWaitFor([&] { return reveal.displayedText() == "Hel"; }, hangGuardMs));

    ShownTexts texts(reveal);
    reveal.setText("Hello world");
    QVERIFY(waitUntilSettled(reveal));
    QTest::qWait(60); // nothing of the first reveal is left to run

    QCOMPARE(reveal.displayedText(), QString("Hello world"));
    // Every step shows a beginning of the current text, one character longer than the last.
    const QStringList steps = texts.values();
    QCOMPARE(steps.first(), QString("Hell"));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QVERIFY2(QString("Hello world").startsWith(steps.at(i)), qPrintable(steps.at(i)));
        QCOMPARE(steps.at(i).size(), 4 + i);
    }
}

void TestTypingReveal::aNewTextMidRevealThatDiffersLeavesNoStaleCharacters()
{
    TypingReveal reveal;
    reveal.setInterval(20);
    reveal.setText("Hello there");
    QVERIFY(QTest::qWaitFor([&] { return reveal.displayedText() == "Hel"; }, hangGuardMs));

    reveal.setText("Help");
    QCOMPARE(reveal.displayedText(), QString("Help"));
    QTest::qWait(150);
    QCOMPARE(reveal.displayedText(), QString("Help"));
}

void TestTypingReveal::emptyingMidRevealStaysEmpty()
{
    // The end of one dictation empties the live text: nothing of it may reach the next one.
    TypingReveal reveal;
    reveal.setInterval(20);
    reveal.setText("Hello world");
    QVERIFY(QTest::qWaitFor([&] { return reveal.displayedText().size() >= 2; }, hangGuardMs));
    reveal.setText("");
    QTest::qWait(100);
    QCOMPARE(reveal.displayedText(), QString());

    reveal.setText("Next");
    QVERIFY(waitUntilSettled(reveal));
    QCOMPARE(reveal.displayedText(), QString("Next"));
}

void TestTypingReveal::theTextPresentAtCreationIsNotRevealed()
{
    TypingReveal reveal;
    reveal.classBegin();
    reveal.setText("Already there");
    reveal.componentComplete();
    QTest::qWait(50);
    QCOMPARE(reveal.displayedText(), QString());

    reveal.setText("Already there, and more");
    QCOMPARE(reveal.displayedText(), QString("A"));
}

PARLOVA_TEST_MAIN(TestTypingReveal)
#include "tst_typingreveal.moc"

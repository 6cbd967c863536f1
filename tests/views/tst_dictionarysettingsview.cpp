// The Dictionary tab over a real AppState: which words are added and removed, that every edit is
// one change of AppState.customDictionary and is stored at once, and what the tab shows.
#include "Core/AppState.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestMain.h"
#include "ViewHarness.h"
#include "Views/DictionaryWords.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {
const QString dictionaryKey = QStringLiteral("parlova.customDictionary");
const QString nfcCafe = QStringLiteral("Caf\u00E9");
const QString nfdCafe = QStringLiteral("Cafe\u0301");
} // namespace

class TestDictionarySettingsView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trimming_data();
    void trimming();
    void addingATypedWord_data();
    void addingATypedWord();
    void wordsTheRecognizerCannotTakeAreRefused_data();
    void wordsTheRecognizerCannotTakeAreRefused();
    void quickAddFollowsTheDictionary();
    void removingDropsEveryEqualEntry();
    void headerAndEmptyState_data();
    void headerAndEmptyState();

private:
    void show();
    QQuickItem* item(const QString& name) const { return m_harness->find(name); }
    QStringList shownWords() const;
    QStringList stored() const { return m_defaults->object(dictionaryKey).toStringList(); }

    std::unique_ptr<MemoryUserDefaults> m_defaults;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<ViewHarness> m_harness;
};

void TestDictionarySettingsView::init()
{
    m_defaults = std::make_unique<MemoryUserDefaults>();
    m_appState = std::make_unique<AppState>(*m_defaults);
}

void TestDictionarySettingsView::cleanup()
{
    m_harness.reset();
    m_appState.reset();
    m_defaults.reset();
}

void TestDictionarySettingsView::show()
{
    m_harness = std::make_unique<ViewHarness>(QStringLiteral("Views/DictionarySettingsView.qml"), m_appState.get());
    QVERIFY(m_harness->isReady());
}

QStringList TestDictionarySettingsView::shownWords() const
{
    QStringList words;
    for (QQuickItem* row : m_harness->findAll(QStringLiteral("removeButton"))) {
        if (ViewHarness::isShown(row))
            words.append(row->parentItem()->property("word").toString());
    }
    return words;
}

void TestDictionarySettingsView::trimming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("spaces and tabs") << "  \tOpenAI \t" << "OpenAI";
    QTest::newRow("no-break and em spaces") << "\u00A0Kubernetes\u2003" << "Kubernetes";
    QTest::newRow("inner spaces stay") << "  New York  " << "New York";
    QTest::newRow("only blanks") << " \t\u00A0 " << "";
    QTest::newRow("line breaks stay") << "\nWord\n" << "\nWord\n";
}

void TestDictionarySettingsView::trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(DictionaryWords().trimmed(text), trimmed);
}

void TestDictionarySettingsView::addingATypedWord_data()
{
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("addEnabled");
    QTest::addColumn<QStringList>("after");

    for (const bool byReturn : {false, true}) {
        const QByteArray how = byReturn ? "Return: " : "Add: ";
        QTest::newRow(how + "a new word goes last") << byReturn << QStringList{"Claude", "Xcode"} << "Kubernetes" << true
                                                   << QStringList{"Claude", "Xcode", "Kubernetes"};
        QTest::newRow(how + "trimmed, inner space kept")
            << byReturn << QStringList{} << " \tNew York\u00A0" << true << QStringList{"New York"};
        QTest::newRow(how + "blanks only") << byReturn << QStringList{"A"} << " \t " << false << QStringList{"A"};
        QTest::newRow(how + "empty") << byReturn << QStringList{} << "" << false << QStringList{};
        QTest::newRow(how + "already there") << byReturn << QStringList{"GPT-4"} << "  GPT-4 " << true
                                            << QStringList{"GPT-4"};
        QTest::newRow(how + "another letter case is another word")
            << byReturn << QStringList{"openai"} << "OpenAI" << true << QStringList{"openai", "OpenAI"};
        QTest::newRow(how + "canonically equal is already there")
            << byReturn << QStringList{nfcCafe} << nfdCafe << true << QStringList{nfcCafe};
    }
}

void TestDictionarySettingsView::addingATypedWord()
{
    QFETCH(bool, byReturn);
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(bool, addEnabled);
    QFETCH(QStringList, after);

    m_appState->setCustomDictionary(before);
    show();
    QQuickItem* field = item(QStringLiteral("wordField"));
    QQuickItem* add = item(QStringLiteral("addButton"));
    QVERIFY(field && add);
    field->setProperty("text", typed);
    QCOMPARE(add->isEnabled(), addEnabled);

    m_defaults->clearWriteCounts();
    QSignalSpy changes(m_appState.get(), &AppState::customDictionaryChanged);
    if (byReturn) {
        field->forceActiveFocus();
        QTest::keyClick(m_harness->window(), Qt::Key_Return);
    } else {
        QVERIFY(m_harness->click(add));
    }

    QCOMPARE(m_appState->customDictionary(), after);
    const bool added = after != before;
    QCOMPARE(changes.count(), added ? 1 : 0);
    QCOMPARE(m_defaults->writeCount(dictionaryKey), added ? 1 : 0);
    if (added)
        QCOMPARE(stored(), after);
    // The field is emptied by an add only; otherwise the text stays for editing.
    QCOMPARE(field->property("text").toString(), added ? QString() : typed);
    QCOMPARE(shownWords(), after);
}

namespace {
// 88 words of 7 characters: with their separators, 790 of the prompt's 800 characters.
QStringList nearlyFullDictionary()
{
    QStringList words;
    for (int i = 0; i < 88; ++i)
        words << QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'));
    return words;
}
} // namespace

void TestDictionarySettingsView::wordsTheRecognizerCannotTakeAreRefused_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    const QString longest(DictionaryWords::maximumWordLength(), QLatin1Char('a'));
    QTest::newRow("the longest word") << QStringList{} << longest << QString();
    QTest::newRow("one letter longer") << QStringList{} << longest + "a"
                                       << "Words can be at most 100 characters long.";
    QTest::newRow("thirty thousand letters") << QStringList{"Qt"} << QString(30000, QLatin1Char('a'))
                                             << "Words can be at most 100 characters long.";
    QTest::newRow("fits in the room left") << nearlyFullDictionary() << "Kubern" << QString();
    QTest::newRow("past the prompt") << nearlyFullDictionary() << "Kubernetes"
                                     << "The dictionary is full. Remove a word to add another.";
    // Words stored before the bound do not reach the prompt, so they take no room.
    QTest::newRow("a stored word too long takes no room")
        << QStringList{QString(30000, QLatin1Char('b'))} << "Kubernetes" << QString();
}

void TestDictionarySettingsView::wordsTheRecognizerCannotTakeAreRefused()
{
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    m_appState->setCustomDictionary(before);
    show();
    QQuickItem* field = item(QStringLiteral("wordField"));
    QQuickItem* add = item(QStringLiteral("addButton"));
    QQuickItem* reason = item(QStringLiteral("refusal"));
    QVERIFY(field && add && reason);
    QVERIFY(!ViewHarness::isShown(reason));
    field->setProperty("text", typed);
    QCOMPARE(add->isEnabled(), refusal.isEmpty());
    QCOMPARE(ViewHarness::isShown(reason), !refusal.isEmpty());
    if (!refusal.isEmpty())
        QCOMPARE(reason->property("text").toString(), refusal);

    field->forceActiveFocus();
    QTest::keyClick(m_harness->window(), Qt::Key_Return);
    QCOMPARE(m_appState->customDictionary(), refusal.isEmpty() ? before + QStringList{typed} : before);
    QCOMPARE(field->property("text").toString(), refusal.isEmpty() ? QString() : typed);
}

void TestDictionarySettingsView::quickAddFollowsTheDictionary()
{
    show();
    QQuickItem* claude = item(QStringLiteral("quickAdd:Claude"));
    QQuickItem* chatGpt = item(QStringLiteral("quickAdd:ChatGPT"));
    QVERIFY(claude && chatGpt);
    QVERIFY(claude->isEnabled());
    QCOMPARE(m_harness->findAll(QStringLiteral("quickAdd:OpenAI")).size(), 1);

    // A quick add appends the word and leaves the typed text alone.
    QQuickItem* field = item(QStringLiteral("wordField"));
    field->setProperty("text", QStringLiteral("half-typed"));
    QVERIFY(m_harness->click(claude));
    QCOMPARE(m_appState->customDictionary(), QStringList{"Claude"});
    QCOMPARE(stored(), QStringList{"Claude"});
    QVERIFY(!claude->isEnabled());
    QCOMPARE(field->property("text").toString(), QStringLiteral("half-typed"));

    // The same word typed by hand disables its quick-add button; removing it enables it again.
    field->setProperty("text", QStringLiteral("ChatGPT"));
    QVERIFY(m_harness->click(item(QStringLiteral("addButton"))));
    QVERIFY(!chatGpt->isEnabled());
    m_appState->removeFromCustomDictionary(QStringLiteral("ChatGPT"));
    QVERIFY(chatGpt->isEnabled());
    QVERIFY(!claude->isEnabled());

    // A word the prompt has no room for any more cannot be quick-added either.
    m_appState->setCustomDictionary(nearlyFullDictionary());
    QVERIFY(!item(QStringLiteral("quickAdd:Anthropic"))->isEnabled());
    QVERIFY(item(QStringLiteral("quickAdd:GPT-4"))->isEnabled());
}

void TestDictionarySettingsView::removingDropsEveryEqualEntry()
{
    // A stored list may hold a word twice, or in two canonically equal spellings.
    m_appState->setCustomDictionary({nfcCafe, "Xcode", nfdCafe, "Claude"});
    show();
    QCOMPARE(shownWords(), (QStringList{nfcCafe, "Xcode", nfdCafe, "Claude"}));

    m_defaults->clearWriteCounts();
    QSignalSpy changes(m_appState.get(), &AppState::customDictionaryChanged);
    QList<QQuickItem*> trash = m_harness->findAll(QStringLiteral("removeButton"));
    QQuickItem* first = nullptr;
    for (QQuickItem* button : trash) {
        if (button->parentItem()->property("word").toString() == nfcCafe)
            first = button;
    }
    QVERIFY(first);
    QVERIFY(m_harness->click(first));

    QCOMPARE(m_appState->customDictionary(), (QStringList{"Xcode", "Claude"}));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_defaults->writeCount(dictionaryKey), 1);
    QCOMPARE(stored(), (QStringList{"Xcode", "Claude"}));
    QCOMPARE(shownWords(), (QStringList{"Xcode", "Claude"}));
}

void TestDictionarySettingsView::headerAndEmptyState_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("title");

    QTest::newRow("empty") << QStringList{} << "Your Dictionary (0 words)";
    QTest::newRow("one") << QStringList{"<b>Xcode</b>"} << "Your Dictionary (1 words)";
    QTest::newRow("three") << QStringList{"a", "b", "a"} << "Your Dictionary (3 words)";
}

void TestDictionarySettingsView::headerAndEmptyState()
{
    QFETCH(QStringList, words);
    QFETCH(QString, title);

    m_appState->setCustomDictionary(words);
    show();
    QQuickItem* section = item(QStringLiteral("dictionarySection"));
    QVERIFY(section);
    QCOMPARE(section->property("title").toString(), title);
    QCOMPARE(ViewHarness::isShown(item(QStringLiteral("emptyState"))), words.isEmpty());
    QCOMPARE(shownWords(), words);
    for (QQuickItem* button : m_harness->findAll(QStringLiteral("removeButton")))
        QVERIFY(button->isEnabled());
}

PARLOVA_TEST_MAIN(TestDictionarySettingsView)

#include "tst_dictionarysettingsview.moc"

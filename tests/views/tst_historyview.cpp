// The History tab over a real AppState: the entries newest first, the empty state, copying an
// entry's whole text onto the pasteboard with the checkmark's reset, and "Clear All".
#include "Core/AppState.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestMain.h"
#include "ViewHarness.h"
#include "Views/DesktopServices.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {
const QString historyKey = QStringLiteral("parlova.transcriptionHistory");
} // namespace

class TestHistoryView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyHistoryShowsTheEmptyStateOnly();
    void entriesAreListedNewestFirstAndFollowTheHistory();
    void copyPutsTheWholeTextOnThePasteboard();
    void theCheckmarkGoesBack1500MsAfterTheFirstCopy();
    void aRowKeepsItsCheckmarkWhenANewEntryArrives();
    void clearAllEmptiesTheStoredHistory();

private:
    void show();
    QQuickItem* item(const QString& name) const { return m_harness->find(name); }
    static QQuickItem* item(const QString& name, const QQuickItem* under) { return ViewHarness::find(under, name); }
    QList<QQuickItem*> rows() const;

    std::unique_ptr<MemoryUserDefaults> m_defaults;
    std::unique_ptr<AppState> m_appState;
    FakePasteboard m_pasteboard;
    std::unique_ptr<ViewHarness> m_harness;
};

void TestHistoryView::init()
{
    m_defaults = std::make_unique<MemoryUserDefaults>();
    m_appState = std::make_unique<AppState>(*m_defaults);
    m_pasteboard = FakePasteboard();
    DesktopServices::setPasteboard(&m_pasteboard);
}

void TestHistoryView::cleanup()
{
    m_harness.reset();
    DesktopServices::setPasteboard(nullptr);
    m_appState.reset();
    m_defaults.reset();
}

void TestHistoryView::show()
{
    m_harness = std::make_unique<ViewHarness>(QStringLiteral("Views/HistoryView.qml"), m_appState.get());
    QVERIFY(m_harness->isReady());
}

QList<QQuickItem*> TestHistoryView::rows() const
{
    QObject* list = item(QStringLiteral("historyRows"));
    // Rows for entries that have just arrived are laid out on the next polish; lay them out now.
    QMetaObject::invokeMethod(list, "forceLayout");
    QList<QQuickItem*> found;
    for (int i = 0; i < list->property("count").toInt(); ++i) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        found.append(row);
    }
    return found;
}

static QStringList texts(const QList<QQuickItem*>& rows)
{
    QStringList result;
    for (QQuickItem* row : rows)
        result.append(row ? row->property("item").toMap().value(QStringLiteral("text")).toString() : QString());
    return result;
}

void TestHistoryView::emptyHistoryShowsTheEmptyStateOnly()
{
    show();
    QVERIFY(ViewHarness::isShown(item(QStringLiteral("emptyState"))));
    QVERIFY(!ViewHarness::isShown(item(QStringLiteral("historyList"))));
    QVERIFY(!ViewHarness::isShown(item(QStringLiteral("clearAllButton"))));
}

void TestHistoryView::entriesAreListedNewestFirstAndFollowTheHistory()
{
    m_appState->addToHistory(QStringLiteral("first dictation"));
    m_appState->addToHistory(QStringLiteral("second dictation"));
    show();
    QVERIFY(!ViewHarness::isShown(item(QStringLiteral("emptyState"))));
    QVERIFY(ViewHarness::isShown(item(QStringLiteral("clearAllButton"))));
    QCOMPARE(texts(rows()), (QStringList{"second dictation", "first dictation"}));

    // A dictation while the tab is open shows up at the top.
    m_appState->addToHistory(QStringLiteral("third dictation"));
    QCOMPARE(texts(rows()), (QStringList{"third dictation", "second dictation", "first dictation"}));

    // The privacy tab's clearing empties this one too.
    m_appState->clearHistory();
    QVERIFY(ViewHarness::isShown(item(QStringLiteral("emptyState"))));
    QVERIFY(!ViewHarness::isShown(item(QStringLiteral("historyList"))));
}

void TestHistoryView::copyPutsTheWholeTextOnThePasteboard()
{
    const QString longText = QStringLiteral(
        "This dictation runs on for a good while, long enough to need more than three lines in the row. "
        "It keeps going with a second sentence that adds yet more words to the entry. A third sentence "
        "follows, and a fourth, so that the row has to cut it off. <b>Markup</b> stays as it was typed.");
    m_appState->addToHistory(QStringLiteral("older entry"));
    m_appState->addToHistory(longText);
    show();
    m_pasteboard.changeFromOutside({{QStringLiteral("text/html"), "<p>old</p>"}, {QStringLiteral("text/plain"), "old"}});

    const QList<QQuickItem*> shown = rows();
    QCOMPARE(shown.size(), 2);
    QQuickItem* text = item(QStringLiteral("itemText"), shown[0]);
    QVERIFY(text);
    QCOMPARE(text->property("lineCount").toInt(), 3);
    QVERIFY(text->property("truncated").toBool());

    QVERIFY(m_harness->click(item(QStringLiteral("copyButton"), shown[0])));
    // Everything the pasteboard held is replaced by the entry's whole text.
    const PasteboardContents expected{{QStringLiteral("text/plain"), longText.toUtf8()}};
    QCOMPARE(m_pasteboard.contents(), expected);
    QVERIFY(shown[0]->property("copied").toBool());
    QVERIFY(!shown[1]->property("copied").toBool());

    QVERIFY(m_harness->click(item(QStringLiteral("copyButton"), shown[1])));
    QCOMPARE(m_pasteboard.string(), QStringLiteral("older entry"));
}

void TestHistoryView::theCheckmarkGoesBack1500MsAfterTheFirstCopy()
{
    m_appState->addToHistory(QStringLiteral("copied twice"));
    show();
    QQuickItem* row = rows().value(0);
    QVERIFY(row);
    QQuickItem* copy = item(QStringLiteral("copyButton"), row);
    QQuickItem* checkmark = item(QStringLiteral("checkmarkSymbol"), row);

    QVERIFY(m_harness->click(copy));
    QVERIFY(row->property("copied").toBool());
    QTRY_COMPARE(checkmark->opacity(), 1.0);
    QTest::qWait(1000);
    QVERIFY(m_harness->click(copy));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    QCOMPARE(m_pasteboard.writes(), 2);
    QVERIFY(row->property("copied").toBool());

    // The first copy's reset still fires, about 0.5 s after the second copy, not 1.5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!row->property("copied").toBool(), 2000);
    QVERIFY2(sinceSecond.elapsed() < 1200, qPrintable(QString::number(sinceSecond.elapsed())));
    QTRY_COMPARE(checkmark->opacity(), 0.0);
    // The second copy's reset, when it comes, leaves the row as it is.
    QTest::qWait(1100);
    QVERIFY(!row->property("copied").toBool());
}

void TestHistoryView::aRowKeepsItsCheckmarkWhenANewEntryArrives()
{
    m_appState->addToHistory(QStringLiteral("older entry"));
    show();
    QQuickItem* copiedRow = rows().value(0);
    QVERIFY(copiedRow);
    QVERIFY(m_harness->click(item(QStringLiteral("copyButton"), copiedRow)));

    // A dictation while the tab is open puts its entry above; the copied row is still the same row.
    m_appState->addToHistory(QStringLiteral("newer entry"));
    const QList<QQuickItem*> shown = rows();
    QCOMPARE(texts(shown), (QStringList{"newer entry", "older entry"}));
    QCOMPARE(shown[1], copiedRow);
    QVERIFY(shown[1]->property("copied").toBool());
    QVERIFY(!shown[0]->property("copied").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!copiedRow->property("copied").toBool(), 2500);
}

void TestHistoryView::clearAllEmptiesTheStoredHistory()
{
    m_appState->addToHistory(QStringLiteral("to be cleared"));
    show();
    QVERIFY(m_harness->click(item(QStringLiteral("clearAllButton"))));

    QVERIFY(m_appState->transcriptionHistory().isEmpty());
    QCOMPARE(m_defaults->object(historyKey).toByteArray(), QByteArray("[]"));
    QVERIFY(ViewHarness::isShown(item(QStringLiteral("emptyState"))));
}

PARLOVA_TEST_MAIN(TestHistoryView)

#include "tst_historyview.moc"

#include "Core/AppState.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "StdoutCapture.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString historyKey = QStringLiteral("parlova.transcriptionHistory");

// Unix time of 1 January 2001 00:00:00 UTC.
constexpr qint64 referenceDateUnixSeconds = 978307200;

QByteArray storedEntries(int count)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        entries.append(QJsonObject{
            {"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {"text", QStringLiteral("entry %1").arg(i)},
            {"timestamp", 700000000.0 - i},
        });
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

QJsonArray storedArray(const MemoryUserDefaults& defaults)
{
    const QVariant stored = defaults.object(historyKey);
    if (stored.typeId() != QMetaType::QByteArray)
        return {};
    return QJsonDocument::fromJson(stored.toByteArray()).array();
}

QStringList texts(const QList<TranscriptionHistoryItem>& items)
{
    QStringList result;
    for (const TranscriptionHistoryItem& item : items)
        result.append(item.text());
    return result;
}

} // namespace

class TestTranscriptionHistory : public QObject {
    Q_OBJECT

private slots:
    void additionIsStoredInTheKeptFormat()
    {
        MemoryUserDefaults defaults;
        AppState state(defaults);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        state.addToHistory(QStringLiteral("  Hello world.\n"));

        const QVariant stored = defaults.object(historyKey);
        QCOMPARE(stored.typeId(), QMetaType::QByteArray);
        const QByteArray json = stored.toByteArray();
        QCOMPARE(json, QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact));

        const QJsonArray entries = QJsonDocument::fromJson(json).array();
        QCOMPARE(entries.size(), 1);
        const QJsonObject entry = entries.first().toObject();
        QCOMPARE(entry.keys(), (QStringList{"id", "text", "timestamp"}));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(entry.value("id").toString())
                    .hasMatch());
        QCOMPARE(entry.value("text").toString(), QStringLiteral("Hello world."));
        const double timestamp = entry.value("timestamp").toDouble();
        QVERIFY(timestamp >= double(before - referenceDateUnixSeconds) - 1);
        QVERIFY(timestamp <= double(QDateTime::currentSecsSinceEpoch() - referenceDateUnixSeconds) + 1);
        QCOMPARE(state.lastTranscript(), QStringLiteral("Hello world."));
    }

    void storedEntriesLoadInEitherLetterCase()
    {
        MemoryUserDefaults defaults;
        const QByteArray stored =
            R"([{"timestamp":700000000.123456,"text":"Zażółć gęślą jaźń","id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
            R"("app":"ignored"},{"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","text":"older","timestamp":0}])";
        defaults.setObject(historyKey, stored);
        AppState state(defaults);

        const QList<TranscriptionHistoryItem> history = state.transcriptionHistory();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0].idString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
        QCOMPARE(history[0].text(), QStringLiteral("Zażółć gęślą jaźń"));
        QCOMPARE(history[0].timestamp(), QDateTime::fromMSecsSinceEpoch(1678307200123, Qt::UTC));
        QCOMPARE(history[1].timestamp(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));

        // Saved again, ids are upper case and timestamps keep every digit.
        state.addToHistory(QStringLiteral("newest"));
        const QJsonArray entries = storedArray(defaults);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[1].toObject().value("id").toString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
        QCOMPARE(entries[1].toObject().value("timestamp").toDouble(), 700000000.123456);
        QVERIFY(!entries[1].toObject().contains("app"));
        QCOMPARE(entries[2].toObject().value("text").toString(), QStringLiteral("older"));
    }

    void shortTextsAreNotKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("one letter with spaces") << "  a  " << "";
        QTest::newRow("emoji with skin tone") << " \U0001F44D\U0001F3FD\n" << "";
        QTest::newRow("letter and combining accent") << "e\u0301" << "";
        QTest::newRow("white space only") << "\t\r\n\u00a0\u3000\u2028" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two letters") << "ok" << "ok";
        QTest::newRow("two emoji") << "\U0001F44D\U0001F3FD\U0001F44D" << "\U0001F44D\U0001F3FD\U0001F44D";
        QTest::newRow("unusual white space trimmed") << "\u3000\u0085 Hi there\u2029\u000b\u000c" << "Hi there";
        QTest::newRow("inner white space kept") << "\nline one\n\nline two\t" << "line one\n\nline two";
    }

    void shortTextsAreNotKept()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);

        MemoryUserDefaults defaults;
        AppState state(defaults);
        state.setLastTranscript(QStringLiteral("before"));
        QSignalSpy spy(&state, &AppState::transcriptionHistoryChanged);
        state.addToHistory(text);

        if (kept.isEmpty()) {
            QCOMPARE(spy.count(), 0);
            QVERIFY(state.transcriptionHistory().isEmpty());
            QCOMPARE(state.lastTranscript(), QStringLiteral("before"));
            QVERIFY(!defaults.object(historyKey).isValid());
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(state.transcriptionHistory().first().text(), kept);
            QCOMPARE(state.lastTranscript(), kept);
            QCOMPARE(storedArray(defaults).first().toObject().value("text").toString(), kept);
        }
    }

    void historyKeepsTheNewestFifty()
    {
        MemoryUserDefaults defaults;
        AppState state(defaults);
        for (int i = 1; i <= 50; ++i)
            state.addToHistory(QStringLiteral("text %1").arg(i));
        QSignalSpy spy(&state, &AppState::transcriptionHistoryChanged);

        state.addToHistory(QStringLiteral("text 51"));
        const QList<TranscriptionHistoryItem> history = state.transcriptionHistory();
        QCOMPARE(history.size(), 50);
        QCOMPARE(history.first().text(), QStringLiteral("text 51"));
        QCOMPARE(history.last().text(), QStringLiteral("text 2"));
        QCOMPARE(spy.count(), 2); // the insertion, then the removal
        QCOMPARE(storedArray(defaults).size(), 50);
    }

    void longerStoredHistoryIsCutToTheNewestAtLoad()
    {
        MemoryUserDefaults defaults;
        defaults.setObject(historyKey, storedEntries(60));
        defaults.clearWriteCounts();
        AppState state(defaults);
        QCOMPARE(state.transcriptionHistory().size(), 50);
        QCOMPARE(state.transcriptionHistory().first().text(), QStringLiteral("entry 0"));
        QCOMPARE(state.transcriptionHistory().last().text(), QStringLiteral("entry 49"));
        QCOMPARE(defaults.writeCount(historyKey), 0);
        QCOMPARE(defaults.keptAside(), QStringList());

        state.addToHistory(QStringLiteral("newest"));
        QCOMPARE(state.transcriptionHistory().size(), 50);
        QCOMPARE(state.transcriptionHistory().first().text(), QStringLiteral("newest"));
        QCOMPARE(state.transcriptionHistory().last().text(), QStringLiteral("entry 48"));
        QCOMPARE(storedArray(defaults).size(), 50);
    }

    // One entry that does not decode costs that entry alone; the others load in their order, and
    // the next save keeps them.
    void damagedEntriesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("kept");

        const QByteArray first = R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","text":"first","timestamp":2})";
        const QByteArray third = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"third","timestamp":1})";
        const auto between = [&](const QByteArray& damaged) { return '[' + first + ',' + damaged + ',' + third + ']'; };
        const QStringList both{"first", "third"};

        QTest::newRow("no timestamp") << between(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","text":"a"})") << both;
        QTest::newRow("no text") << between(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","timestamp":1})") << both;
        QTest::newRow("no id") << between(R"({"text":"a","timestamp":1})") << both;
        QTest::newRow("id in braces")
            << between(R"({"id":"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}","text":"a","timestamp":1})") << both;
        QTest::newRow("id not a UUID")
            << between(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C330","text":"a","timestamp":1})") << both;
        QTest::newRow("text a number")
            << between(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","text":5,"timestamp":1})") << both;
        QTest::newRow("timestamp a string")
            << between(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","text":"a","timestamp":"1"})") << both;
        QTest::newRow("element not an object") << between("\"just text\"") << both;
        QTest::newRow("text not UTF-8")
            << between("{\"id\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"text\":\"caf\xc3\x28\xff\",\"timestamp\":1}")
            << both;
        QByteArray brokenSeparator = storedEntries(3);
        brokenSeparator.replace(brokenSeparator.indexOf("},{"), 3, "}\xff{");
        QTest::newRow("a damaged separator") << brokenSeparator << QStringList{"entry 0", "entry 1", "entry 2"};
        QTest::newRow("cut short") << storedEntries(3).chopped(5) << QStringList{"entry 0", "entry 1"};
        QTest::newRow("a crashed write's zeros")
            << storedEntries(3).left(150) + QByteArray(100, '\0') << QStringList{"entry 0"};
    }

    void damagedEntriesAreSkipped()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, kept);
        MemoryUserDefaults defaults;
        defaults.setObject(historyKey, stored);
        defaults.clearWriteCounts();

        AppState state(defaults);
        QCOMPARE(texts(state.transcriptionHistory()), kept);
        QCOMPARE(defaults.writeCount(historyKey), 0);
        // What was lost is kept outside the store before the next save replaces it.
        QCOMPARE(defaults.keptAside(), QStringList{historyKey});

        state.addToHistory(QStringLiteral("newest"));
        QStringList saved;
        for (const QJsonValue& entry : storedArray(defaults))
            saved.append(entry.toObject().value("text").toString());
        QCOMPARE(saved, QStringList{"newest"} + kept);
    }

    void unreadableStoredHistoryIsLeftAlone_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not JSON") << QVariant(QByteArray("not json at all"));
        QTest::newRow("binary") << QVariant(QByteArray("\x00\x01\xfe\xff", 4));
        QTest::newRow("an object, not a list") << QVariant(QByteArray("{\"id\":\"x\"}"));
        QTest::newRow("a string, not data") << QVariant(QString::fromLatin1(storedEntries(1)));
    }

    void unreadableStoredHistoryIsLeftAlone()
    {
        QFETCH(QVariant, stored);
        MemoryUserDefaults defaults;
        defaults.setObject(historyKey, stored);
        defaults.clearWriteCounts();

        AppState state(defaults);
        QVERIFY(state.transcriptionHistory().isEmpty());
        QCOMPARE(defaults.writeCount(historyKey), 0);
        QCOMPARE(defaults.object(historyKey), stored);
        QCOMPARE(defaults.keptAside(), QStringList{historyKey});

        state.addToHistory(QStringLiteral("first words"));
        const QJsonArray entries = storedArray(defaults);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().toObject().value("text").toString(), QStringLiteral("first words"));
    }

    // The history in the settings file with one byte of its stored text changed, as a failing disk
    // or a careless edit leaves it: the entries around that byte are lost, the others stay, and
    // the damaged file is kept before the next save replaces it.
    void oneDamagedByteCostsOnlyTheEntriesAroundIt_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<char>("byte");
        QTest::newRow("'!' at the start") << 0.0 << '!';
        QTest::newRow("'!' in the middle") << 0.5 << '!';
        QTest::newRow("'!' near the end") << 0.97 << '!';
        QTest::newRow("'!' in the last place") << 1.0 << '!';
        QTest::newRow("a space") << 0.3 << ' ';
        QTest::newRow("another letter") << 0.6 << '+';
        QTest::newRow("a byte that is not UTF-8") << 0.4 << '\xff';
        QTest::newRow("a zero byte") << 0.8 << '\0';
        QTest::newRow("a quote") << 0.2 << '"';
        QTest::newRow("a backslash") << 0.7 << '\\';
    }

    void oneDamagedByteCostsOnlyTheEntriesAroundIt()
    {
        QFETCH(double, at);
        QFETCH(char, byte);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QStringList written;
        {
            JsonFileUserDefaults store(path);
            AppState state(store);
            for (int i = 1; i <= 50; ++i)
                state.addToHistory(QStringLiteral("Dictation number %1, with a few more words in it.").arg(i));
            written = texts(state.transcriptionHistory());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray content = file.readAll();
        const QByteArray opening = "\"data\": \"";
        const qsizetype start = content.indexOf(opening, content.indexOf(historyKey.toLatin1())) + opening.size();
        const qsizetype end = content.indexOf('"', start);
        QVERIFY(start > opening.size() && end > start);
        qsizetype position = start + qsizetype(at * double(end - start - 1));
        // The last place may be padding; damage what comes before it there.
        if (at == 1.0 && content.at(position) == '=')
            position = content.lastIndexOf(QByteArrayView("=="), end) > 0 ? position - 2 : position - 1;
        QVERIFY(content.at(position) != byte);
        content[position] = byte;
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(content), content.size());
        file.close();

        JsonFileUserDefaults store(path);
        AppState state(store);
        const QStringList kept = texts(state.transcriptionHistory());
        // The entries that stay are the ones written, in their order; one that the byte touched
        // may stay with a changed word.
        qsizetype unchanged = 0;
        qsizetype next = 0;
        for (const QString& text : kept) {
            const qsizetype found = written.indexOf(text, next);
            if (found >= 0) {
                ++unchanged;
                next = found + 1;
            }
        }
        QVERIFY2(unchanged >= 48, qPrintable(kept.join(QLatin1Char('\n'))));
        QVERIFY(kept.size() - unchanged <= 1);

        state.addToHistory(QStringLiteral("The first words after the damage."));
        JsonFileUserDefaults reread(path);
        AppState restarted(reread);
        QCOMPARE(texts(restarted.transcriptionHistory()), (QStringList{"The first words after the damage."} + kept).mid(0, 50));
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("settings.unreadable-*.json")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(dir.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
    }

    void clearingStoresAnEmptyListThatLoadsEmpty()
    {
        MemoryUserDefaults defaults;
        defaults.setObject(historyKey, storedEntries(3));
        {
            AppState state(defaults);
            QSignalSpy spy(&state, &AppState::transcriptionHistoryChanged);
            state.clearHistory();
            QCOMPARE(spy.count(), 1);
            QCOMPARE(defaults.object(historyKey), QVariant(QByteArray("[]")));
        }
        AppState restarted(defaults);
        QVERIFY(restarted.transcriptionHistory().isEmpty());
    }

    void identicalTextsAreSeparateEntries()
    {
        MemoryUserDefaults defaults;
        AppState state(defaults);
        state.addToHistory(QStringLiteral("same words"));
        state.addToHistory(QStringLiteral("same words"));
        const QList<TranscriptionHistoryItem> history = state.transcriptionHistory();
        QCOMPARE(history.size(), 2);
        QVERIFY(history[0].id() != history[1].id());
    }

    void assigningTheHistoryNotifiesButDoesNotSave()
    {
        MemoryUserDefaults defaults;
        AppState state(defaults);
        state.addToHistory(QStringLiteral("kept words"));
        const QList<TranscriptionHistoryItem> history = state.transcriptionHistory();
        defaults.clearWriteCounts();
        QSignalSpy spy(&state, &AppState::transcriptionHistoryChanged);

        state.setTranscriptionHistory(history);
        state.setTranscriptionHistory({});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(defaults.writeCount(historyKey), 0);
    }

    void qmlSeesEachEntry()
    {
        MemoryUserDefaults defaults;
        AppState state(defaults);
        state.addToHistory(QStringLiteral("older words"));
        state.addToHistory(QStringLiteral("newer words"));
        const QVariantList entries = state.property("transcriptionHistory").toList();
        QCOMPARE(entries.size(), 2);
        const QVariantMap newest = entries.first().toMap();
        QCOMPARE(newest.value("text").toString(), QStringLiteral("newer words"));
        QCOMPARE(newest.value("id").toString(), state.transcriptionHistory().first().idString());
        QVERIFY(!newest.value("formattedTime").toString().isEmpty());
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestTranscriptionHistory)
#include "tst_transcriptionhistory.moc"

#include "Support/JsonSalvage.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// What is still whole in damaged JSON: the split must follow strings (escapes, brackets inside
// them) and nesting, and must never take a cut or damaged piece for a whole one.
class TestJsonSalvage : public QObject {
    Q_OBJECT

private:
    static QString compact(const QJsonValue& value)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

private slots:
    void objectMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("resumeAt");
        // Each member that survives as name=value, in order.
        QTest::addColumn<QStringList>("members");

        QTest::newRow("whole") << QByteArray("{\"a\": 1, \"b\": [true, null]}")
            << QByteArray() << QStringList{"a=1", "b=[true,null]"};
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"a\":1,\"b\"")
            << QByteArray() << QStringList{"a=1"};
        QTest::newRow("brackets and escaped quotes in strings")
            << QByteArray("{\"a\": {\"s\": \"}]\\\"{[\"}, \"b\": {\"s\": \"x\\\\\"}, \"c\": {\"s\": \"cut")
            << QByteArray()
            << QStringList{"a={\"s\":\"}]\\\"{[\"}", "b={\"s\":\"x\\\\\"}"};
        QTest::newRow("cut inside a nested value")
            << QByteArray("{\"a\": {\"array\": [{\"string\": \"x\"}]}, \"b\": {\"array\": [{\"string\": \"y\"")
            << QByteArray()
            << QStringList{"a={\"array\":[{\"string\":\"x\"}]}"};
        QTest::newRow("not UTF-8 in a name") << QByteArray("{\"a\": 1, \"\xff\": 2, \"c\": 3}")
            << QByteArray() << QStringList{"a=1", "c=3"};
        QTest::newRow("not UTF-8 in a value") << QByteArray("{\"a\": \"\xc3\x28\", \"b\": 2}")
            << QByteArray() << QStringList{"b=2"};
        QTest::newRow("a value that is no JSON") << QByteArray("{\"a\": tru, \"b\": 2}")
            << QByteArray() << QStringList{"b=2"};
        QTest::newRow("stray bytes between members") << QByteArray("{\"a\": 1 \x01 , \"b\": 2}")
            << QByteArray() << QStringList{"a=1"};
        QTest::newRow("resumed after stray bytes")
            << QByteArray("{\n  \"a\": 1 \x01,\n  \"b\": 2,\n  \"c\": 3\n}") << QByteArray("\n  \"")
            << QStringList{"a=1", "b=2", "c=3"};
        QTest::newRow("resumed after a broken member")
            << QByteArray("{\n  \"a\": 1,\n  \"b\": {\x01\x02,\n  \"c\": 3\n}") << QByteArray("\n  \"")
            << QStringList{"a=1", "c=3"};
        QTest::newRow("nothing to resume at")
            << QByteArray("{\n  \"a\": 1 \x01, \"b\": 2}") << QByteArray("\n  \"") << QStringList{"a=1"};
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray() << QStringList();
        QTest::newRow("an array") << QByteArray("[1, 2]") << QByteArray() << QStringList();
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QStringList();
    }

    void objectMembers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, resumeAt);
        QFETCH(QStringList, members);
        QStringList found;
        for (const auto& [name, value] : JsonSalvage::objectMembers(json, resumeAt))
            found.append(name + QLatin1Char('=') + compact(value));
        QCOMPARE(found, members);
    }

    void arrayElements_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("resumeAt");
        QTest::addColumn<QStringList>("elements");

        QTest::newRow("whole") << QByteArray("[{\"a\": \"]\"}, 2]")
            << QByteArray() << QStringList{"{\"a\":\"]\"}", "2"};
        QTest::newRow("damaged element in the middle")
            << QByteArray("[{\"t\": \"ok\"}, {\"t\": \"\xff\xfe\"}, {\"t\": \"also\"}]") << QByteArray()
            << QStringList{"{\"t\":\"ok\"}", "{\"t\":\"also\"}"};
        QTest::newRow("cut short") << QByteArray("[{\"t\": \"ok\"}, {\"t\": \"cu")
            << QByteArray() << QStringList{"{\"t\":\"ok\"}"};
        QTest::newRow("zeros after the cut") << QByteArray("[1, 2, \0\0\0", 10)
            << QByteArray() << QStringList{"1", "2"};
        QTest::newRow("resumed after a broken separator")
            << QByteArray("[{\"id\": 1}\xff{\"id\": 2}, {\"id\": 3}]") << QByteArray("{\"id\":")
            << QStringList{"{\"id\":1}", "{\"id\":2}", "{\"id\":3}"};
        QTest::newRow("an object") << QByteArray("{\"a\": 1}") << QByteArray() << QStringList();
    }

    void arrayElements()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, resumeAt);
        QFETCH(QStringList, elements);
        QStringList found;
        for (const QJsonValue& value : JsonSalvage::arrayElements(json, resumeAt))
            found.append(compact(value));
        QCOMPARE(found, elements);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestJsonSalvage)
#include "tst_jsonsalvage.moc"

#include "Platform/Linux/JsonFileUserDefaults.h"
#include "StdoutCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// One value of every kind the app stores, with the value and type it must read back as.
struct Sample {
    const char* key;
    QVariant written;
    QVariant readBack;
};

QList<Sample> samples()
{
    const QByteArray binary("\x00\xff\x10payload\x80", 11);
    return {
        {"bool.true", true, true},
        {"bool.false", false, false},
        {"integer.zero", 0, qint64(0)},
        {"integer.negative", -42, qint64(-42)},
        {"integer.keyCode", qint64(49), qint64(49)},
        {"integer.uint32Max", qint64(quint32(0xFFFFFFFF)), qint64(4294967295LL)},
        {"integer.beyondDouble", qint64((1LL << 53) + 1), qint64((1LL << 53) + 1)},
        {"string.raw", QStringLiteral("Hold to Talk"), QStringLiteral("Hold to Talk")},
        {"string.empty", QString(""), QString("")},
        {"string.unicode", QStringLiteral("Zażółć 👍🏽 \"quoted\"\n"), QStringLiteral("Zażółć 👍🏽 \"quoted\"\n")},
        {"array.oneString", QStringList{"Small"}, QVariantList{"Small"}},
        {"array.empty", QStringList{}, QVariantList{}},
        {"array.mixed", QVariantList{"word", 3, true}, QVariantList{"word", qint64(3), true}},
        {"dictionary.strings", QVariantMap{{"Large", "medium-q5_0"}, {"Small", "base"}},
         QVariantMap{{"Large", "medium-q5_0"}, {"Small", "base"}}},
        {"dictionary.empty", QVariantMap{}, QVariantMap{}},
        {"data.binary", binary, binary},
        {"data.json", QByteArray("[{\"id\":\"A\"}]"), QByteArray("[{\"id\":\"A\"}]")},
        {"data.empty", QByteArray(""), QByteArray("")},
    };
}

void writeSamples(const QString& path)
{
    JsonFileUserDefaults store(path);
    for (const Sample& sample : samples())
        store.setObject(QString::fromLatin1(sample.key), sample.written);
}

void verifyReadBack(const UserDefaults& store, const QString& key, const QVariant& expected)
{
    const QVariant actual = store.object(key);
    QCOMPARE(actual.typeId(), expected.typeId());
    QCOMPARE(actual, expected);

    // The typed reads the app relies on see the value too, and only as its own kind.
    switch (expected.typeId()) {
    case QMetaType::Bool:
        QCOMPARE(store.boolValue(key), expected.toBool());
        break;
    case QMetaType::LongLong:
        QCOMPARE(store.integer(key), expected.toLongLong());
        QVERIFY(!store.string(key));
        break;
    case QMetaType::QString:
        QCOMPARE(store.string(key), expected.toString());
        QVERIFY(!store.data(key));
        break;
    case QMetaType::QVariantList:
        QCOMPARE(store.array(key), expected.toList());
        QVERIFY(!store.string(key));
        break;
    case QMetaType::QVariantMap:
        QCOMPARE(store.dictionary(key), expected.toMap());
        QVERIFY(!store.array(key));
        break;
    case QMetaType::QByteArray:
        QCOMPARE(store.data(key), expected.toByteArray());
        QVERIFY(!store.string(key));
        break;
    default:
        QFAIL("unexpected sample type");
    }
}

// The settings that the damaged files below are made from, and their file as the store writes it.
QVariantMap damageValues()
{
    return {
        {"ParlovaHotkeyKeyCode", qint64(1)},
        {"parlova.customDictionary", QVariantList{"Kubernetes", QStringLiteral("Zażółć")}},
        {"parlova.playSounds", false},
        {"parlova.selectedModel", QStringLiteral("Large")},
        {"parlova.transcriptionHistory", QByteArray("[{\"id\":\"7C9E6679-7425-40DE-944B-E07FC1F90AE7\"}]")},
    };
}

QByteArray damageSample()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        JsonFileUserDefaults store(path);
        const QVariantMap values = damageValues();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.setObject(it.key(), it.value());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's inode: a replaced file has a new one.
ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestJsonFileUserDefaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_otherProcessFile = m_dir.filePath(QStringLiteral("other-process/settings.json"));
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--write-samples"), m_otherProcessFile});
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);

        m_sameRunFile = m_dir.filePath(QStringLiteral("same-run.json"));
        m_sameRun = std::make_unique<JsonFileUserDefaults>(m_sameRunFile);
        for (const Sample& sample : samples())
            m_sameRun->setObject(QString::fromLatin1(sample.key), sample.written);
    }

    void valuesKeepTheirTypes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        for (const Sample& sample : samples())
            QTest::newRow(sample.key) << QString::fromLatin1(sample.key) << sample.readBack;
    }

    void valuesKeepTheirTypes()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);

        // Written by another process that has exited: what a restart sees.
        verifyReadBack(JsonFileUserDefaults(m_otherProcessFile), key, expected);
        if (QTest::currentTestFailed())
            return;
        // The same run, through the store that wrote it.
        verifyReadBack(*m_sameRun, key, expected);
    }

    void absentKeys()
    {
        const JsonFileUserDefaults store(m_otherProcessFile);
        const QString key = QStringLiteral("never.written");
        QVERIFY(!store.object(key).isValid());
        QCOMPARE(store.integer(key), 0);
        QVERIFY(!store.string(key));
        QVERIFY(!store.array(key));
        QVERIFY(!store.dictionary(key));
        QVERIFY(!store.data(key));
    }

    void laterWritesReplaceEarlierOnes()
    {
        const QString path = m_dir.filePath(QStringLiteral("overwrite.json"));
        {
            JsonFileUserDefaults store(path);
            store.setObject(QStringLiteral("parlova.selectedModel"), QStringLiteral("Small"));
            store.setBool(QStringLiteral("parlova.playSounds"), true);
            store.setObject(QStringLiteral("parlova.selectedModel"), QStringLiteral("Large"));
            store.setBool(QStringLiteral("parlova.playSounds"), false);
        }
        const JsonFileUserDefaults reopened(path);
        QCOMPARE(reopened.string(QStringLiteral("parlova.selectedModel")), QStringLiteral("Large"));
        QCOMPARE(reopened.object(QStringLiteral("parlova.playSounds")), QVariant(false));
    }

    void emptyFileStartsEmpty()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty/settings.json"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, QByteArray());

        StdoutCapture output;
        JsonFileUserDefaults store(path);
        QVERIFY(!store.object(QStringLiteral("parlova.playSounds")).isValid());
        store.setBool(QStringLiteral("parlova.playSounds"), false);
        // Nothing was there to keep.
        QCOMPARE(output.finish(), QStringList());
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"settings.json"});
        QCOMPARE(JsonFileUserDefaults(path).object(QStringLiteral("parlova.playSounds")), QVariant(false));
    }

    // A damaged file: every setting still whole in it is read; before the first write replaces it,
    // it is kept beside itself, byte for byte, with one log line.
    void unreadableFileIsKeptAndWhatIsWholeRecovered_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("recovered");

        const QByteArray good = damageSample();
        const auto at = [&](const char* key) { return qsizetype(good.indexOf(QByteArray("\"") + key + '"')); };
        const QStringList all = damageValues().keys();
        const QStringList beforeModel{"ParlovaHotkeyKeyCode", "parlova.customDictionary", "parlova.playSounds"};

        QTest::newRow("cut inside a value") << good.left(at("parlova.selectedModel") + 30) << beforeModel;
        QTest::newRow("cut between two members") << good.left(at("parlova.selectedModel")) << beforeModel;
        QTest::newRow("a crashed write's zeros")
            << good.left(at("parlova.selectedModel") + 5) + QByteArray(good.size() - at("parlova.selectedModel") - 5, '\0')
            << beforeModel;
        QByteArray badUtf8 = good;
        badUtf8.replace("Kubernetes", "Kuber\xff\xfetes");
        QStringList withoutDictionary = all;
        withoutDictionary.removeAll(QStringLiteral("parlova.customDictionary"));
        QTest::newRow("two bytes that are not UTF-8") << badUtf8 << withoutDictionary;
        QByteArray brokenSeparator = good;
        brokenSeparator[at("parlova.selectedModel") - 6] = '\xff';
        QTest::newRow("a damaged separator") << brokenSeparator << all;
        QByteArray overwritten = good;
        overwritten.replace(at("parlova.selectedModel") - 2, 40, QByteArray(40, '\x01'));
        QStringList withoutModel = all;
        withoutModel.removeAll(QStringLiteral("parlova.selectedModel"));
        QTest::newRow("one member overwritten") << overwritten << withoutModel;
        QTest::newRow("stray bytes after the end") << good + QByteArray("\0\0\x7f" "ELF", 6) << all;
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\xfe\xff\x89PNG", 8) << QStringList();
        QTest::newRow("a JSON array") << QByteArray("[{\"bool\": true}]") << QStringList();
        QTest::newRow("not JSON") << QByteArray("parlova.playSounds=true\n") << QStringList();
    }

    void unreadableFileIsKeptAndWhatIsWholeRecovered()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, recovered);
        const QString folder = m_dir.filePath(QStringLiteral("damaged-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/settings.json");
        writeFile(path, content);

        StdoutCapture output;
        JsonFileUserDefaults store(path);
        const QVariantMap values = damageValues();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (recovered.contains(it.key()))
                verifyReadBack(store, it.key(), it.value());
            else
                QVERIFY2(!store.object(it.key()).isValid(), qPrintable(it.key()));
        }
        // Reading alone changes nothing on disk.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"settings.json"});

        store.setBool(QStringLiteral("parlova.launchAtLogin"), true);
        const QStringList lines = output.finish();

        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        const QString kept = files.filter(QRegularExpression(
            QStringLiteral("^settings\\.unreadable-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.json$"))).value(0);
        QVERIFY2(!kept.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
        QFile keptFile(folder + QLatin1Char('/') + kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), content);
        QCOMPARE(keptFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QCOMPARE(lines, QStringList{QStringLiteral("[UserDefaults] Could not read %1; kept it as %2 (settings recovered: %3)")
                                        .arg(path, keptFile.fileName())
                                        .arg(recovered.size())});

        // The new file holds what was recovered and the new value, and is read whole again.
        JsonFileUserDefaults reopened(path);
        for (const QString& key : recovered)
            verifyReadBack(reopened, key, values.value(key));
        QCOMPARE(reopened.object(QStringLiteral("parlova.launchAtLogin")), QVariant(true));
        reopened.setBool(QStringLiteral("parlova.launchAtLogin"), false);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void malformedValueReadsAsAbsentAndOthersSurvive_data()
    {
        QTest::addColumn<QByteArray>("malformed");
        QTest::newRow("untagged") << QByteArray("true");
        QTest::newRow("unknown tag") << QByteArray("{\"date\": 5}");
        QTest::newRow("two tags") << QByteArray("{\"bool\": true, \"string\": \"x\"}");
        QTest::newRow("tag of wrong kind") << QByteArray("{\"integer\": \"49\"}");
        QTest::newRow("fractional integer") << QByteArray("{\"integer\": 1.5}");
        QTest::newRow("bad base64") << QByteArray("{\"data\": \"**not base64**\"}");
        QTest::newRow("bad array element") << QByteArray("{\"array\": [{\"string\": \"a\"}, 5]}");
    }

    void malformedValueReadsAsAbsentAndOthersSurvive()
    {
        QFETCH(QByteArray, malformed);
        const QString path = m_dir.filePath(QStringLiteral("malformed.json"));
        writeFile(path, "{\"parlova.playSounds\": {\"bool\": false}, \"parlova.bad\": " + malformed + "}");

        const JsonFileUserDefaults store(path);
        QVERIFY(!store.object(QStringLiteral("parlova.bad")).isValid());
        QCOMPARE(store.object(QStringLiteral("parlova.playSounds")), QVariant(false));
    }

    // Loading writes every stored setting back; a write of what the file already holds must not
    // replace it, while any real change, or a file gone meanwhile, is written.
    void onlyWritesThatChangeTheFileReplaceIt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("removeFirst");
        // Whether the file is replaced; a removed file's inode may be handed out again, so there
        // only the read-back counts.
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the stored value again") << QVariant(QStringLiteral("Large")) << false << false;
        QTest::newRow("another value") << QVariant(QStringLiteral("Small")) << false << true;
        QTest::newRow("the stored value, file removed meanwhile") << QVariant(QStringLiteral("Large")) << true << true;
    }

    void onlyWritesThatChangeTheFileReplaceIt()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, removeFirst);
        QFETCH(bool, replaced);
        const QString path = m_dir.filePath(QStringLiteral("rewrite.json"));
        QFile::remove(path);
        const QString key = QStringLiteral("parlova.selectedModel");
        JsonFileUserDefaults(path).setObject(key, QStringLiteral("Large"));

        JsonFileUserDefaults store(path);
        const ino_t before = inode(path);
        QVERIFY(before != 0);
        if (removeFirst)
            QVERIFY(QFile::remove(path));
        store.setObject(key, value);
        if (!removeFirst)
            QCOMPARE(inode(path) != before, replaced);
        QCOMPARE(JsonFileUserDefaults(path).object(key), value);
        // The same store, back to the first value: written, as the file no longer holds it.
        if (value != QVariant(QStringLiteral("Large"))) {
            store.setObject(key, QStringLiteral("Large"));
            QCOMPARE(JsonFileUserDefaults(path).object(key), QVariant(QStringLiteral("Large")));
        }
    }

    void createsItsFolderAndKeepsTheFilePrivate()
    {
        const QString path = m_dir.filePath(QStringLiteral("a/b/settings.json"));
        JsonFileUserDefaults store(path);
        store.setObject(QStringLiteral("parlova.customDictionary"), QStringList{"Qt"});
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    void unwritableLocationKeepsValuesForThisRun()
    {
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        writeFile(blocker, "a file where the folder should be");
        JsonFileUserDefaults store(blocker + QStringLiteral("/settings.json"));
        store.setBool(QStringLiteral("parlova.playSounds"), false);
        QCOMPARE(store.object(QStringLiteral("parlova.playSounds")), QVariant(false));
    }

    void standardFileLivesInTheConfigFolder()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                 + QStringLiteral("/Parlova/settings.json");
        QCOMPARE(JsonFileUserDefaults::standardFilePath(), expected);
        QStandardPaths::setTestModeEnabled(false);
    }

private:
    QTemporaryDir m_dir;
    QString m_otherProcessFile;
    QString m_sameRunFile;
    std::unique_ptr<JsonFileUserDefaults> m_sameRun;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The second process: write every sample and exit.
    if (argc == 3 && qstrcmp(argv[1], "--write-samples") == 0) {
        writeSamples(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    TestJsonFileUserDefaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsonfileuserdefaults.moc"

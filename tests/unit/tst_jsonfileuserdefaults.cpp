#include "Core/AppState.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "StdoutCapture.h"
#include "SystemCallKill.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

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

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A filesystem of 64 KiB of its own, mounted for one test (as root only) and gone when it ends.
class SmallFilesystem {
public:
    explicit SmallFilesystem(const QString& path)
        : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~SmallFilesystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }

    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString fillerPath() const { return m_path + QStringLiteral("/filler"); }

    // Takes every free byte with one file.
    bool fill()
    {
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), block.size()) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    bool giveSpaceBack() { return QFile::remove(fillerPath()); }

private:
    QString m_path;
    bool m_mounted = false;
};

// From here on the kernel ends this process at its next rename(), as if it were killed there.
bool killAtNextRename()
{
    std::vector<int> calls;
#ifdef __NR_rename
    calls.push_back(__NR_rename);
#endif
    calls.push_back(__NR_renameat);
    calls.push_back(__NR_renameat2);
    return killAtNextSystemCall(calls);
}

const QString leftoverKey = QStringLiteral("parlova.transcriptionHistory");

// The second process: a store's write that is killed between writing its copy and renaming it
// into place. The first write makes the file, the second is killed.
int killedWrite(const QString& path)
{
    JsonFileUserDefaults store(path);
    store.setObject(leftoverKey, QByteArray(700 * 1024, 'a'));
    if (!killAtNextRename())
        return 2;
    store.setObject(leftoverKey, QByteArray(700 * 1024, 'b'));
    return 3;
}

// The second process: holds the file open for writing until its standard input closes.
int holdOpen(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return 2;
    std::puts("open");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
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
        QVERIFY(writer.waitForFinished(hangGuardMs));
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

    // A member the store cannot read is no value to the app, but it is never dropped: written back
    // as it stands, and kept with its file before the app's own value first replaces it.
    void uninterpretableMemberIsKeptAsItStands_data()
    {
        QTest::addColumn<QByteArray>("malformed");
        QTest::newRow("unknown tag") << QByteArray("{\"date\": 5}");
        QTest::newRow("two tags") << QByteArray("{\"bool\": true, \"string\": \"x\"}");
        QTest::newRow("tag of wrong kind") << QByteArray("{\"integer\": \"49\"}");
        QTest::newRow("fractional integer") << QByteArray("{\"integer\": 1.5}");
        QTest::newRow("bad array element") << QByteArray("{\"array\": [{\"string\": \"a\"}, 5]}");
        QTest::newRow("plain array") << QByteArray("[\"Kubernetes\", \"Qt\"]");
        QTest::newRow("plain object") << QByteArray("{\"Small\": \"base\", \"Large\": [1, null]}");
        QTest::newRow("null") << QByteArray("null");
    }

    void uninterpretableMemberIsKeptAsItStands()
    {
        QFETCH(QByteArray, malformed);
        const QString folder = m_dir.filePath(QStringLiteral("malformed-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/settings.json");
        writeFile(path, "{\"parlova.playSounds\": {\"bool\": false}, \"parlova.bad\": " + malformed + "}");
        const QJsonValue original = QJsonDocument::fromJson("[" + malformed + "]").array().first();

        {
            JsonFileUserDefaults store(path);
            QVERIFY(!store.object(QStringLiteral("parlova.bad")).isValid());
            QCOMPARE(store.object(QStringLiteral("parlova.playSounds")), QVariant(false));
            store.setBool(QStringLiteral("parlova.launchAtLogin"), true);
        }
        QJsonObject written = QJsonDocument::fromJson(readFile(path)).object();
        QCOMPARE(written.value(QStringLiteral("parlova.bad")), original);
        QCOMPARE(written.value(QStringLiteral("parlova.launchAtLogin")), QJsonValue(QJsonObject{{"bool", true}}));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"settings.json"});

        const QByteArray held = readFile(path);
        StdoutCapture output;
        JsonFileUserDefaults store(path);
        store.setObject(QStringLiteral("parlova.bad"), QStringLiteral("replaced"));
        store.setObject(QStringLiteral("parlova.bad"), QStringLiteral("again"));
        const QStringList lines = output.finish();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        const QString kept = folder + QLatin1Char('/') + files.filter(QStringLiteral("unreadable")).value(0);
        QCOMPARE(readFile(kept), held);
        QCOMPARE(lines, QStringList{QStringLiteral("[UserDefaults] Could not read parlova.bad in %1; kept the file as %2")
                                        .arg(path, kept)});
        QCOMPARE(JsonFileUserDefaults(path).string(QStringLiteral("parlova.bad")), QStringLiteral("again"));
    }

    // Settings written by hand in plain JSON are taken as the type they are read as, and the start
    // writes them back in the store's own form.
    void plainHandWrittenValuesAreTaken()
    {
        const QString folder = m_dir.filePath(QStringLiteral("hand-written"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/settings.json");
        writeFile(path, R"({
  "parlova.recordingMode": "Toggle",
  "parlova.playSounds": false,
  "parlova.selectedLanguage": "de",
  "parlova.enableRealtimeStreaming": true,
  "ParlovaHotkeyKeyCode": 49,
  "example.ratio": 0.25,
  "parlova.customDictionary": ["Kubernetes"]
})");
        {
            JsonFileUserDefaults store(path);
            AppState state(store);
            QCOMPARE(state.recordingMode(), RecordingMode::toggle);
            QCOMPARE(state.playSounds(), false);
            QCOMPARE(state.selectedLanguageRawValue(), QStringLiteral("de"));
            QCOMPARE(state.enableRealtimeStreaming(), true);
            QCOMPARE(store.object(QStringLiteral("ParlovaHotkeyKeyCode")), QVariant(qint64(49)));
            QCOMPARE(store.object(QStringLiteral("example.ratio")), QVariant(0.25));
        }
        const QJsonObject written = QJsonDocument::fromJson(readFile(path)).object();
        const auto tagged = [](const char* tag, const QJsonValue& value) { return QJsonValue(QJsonObject{{tag, value}}); };
        QCOMPARE(written.value("parlova.recordingMode"), tagged("string", "Toggle"));
        QCOMPARE(written.value("parlova.playSounds"), tagged("bool", false));
        QCOMPARE(written.value("parlova.selectedLanguage"), tagged("string", "de"));
        QCOMPARE(written.value("parlova.enableRealtimeStreaming"), tagged("bool", true));
        QCOMPARE(written.value("ParlovaHotkeyKeyCode"), tagged("integer", 49));
        QCOMPARE(written.value("example.ratio"), tagged("double", 0.25));
        QCOMPARE(written.value("parlova.customDictionary"), QJsonValue(QJsonArray{"Kubernetes"}));
        // Nothing was damaged: no copy.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"settings.json"});
    }

    // A write that cannot be completed (a full disk) leaves the file as it was, whole or damaged, is
    // reported once, and what it held is written by the next write that succeeds.
    void aFullDiskLeavesTheFileAsItWasUntilSpaceIsBack_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("a whole file") << false;
        QTest::newRow("a damaged file") << true;
    }

    void aFullDiskLeavesTheFileAsItWasUntilSpaceIsBack()
    {
        QFETCH(bool, damaged);
        SmallFilesystem disk(m_dir.filePath(QStringLiteral("full-disk")));
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = disk.path() + QStringLiteral("/settings.json");
        {
            JsonFileUserDefaults store(path);
            const QVariantMap values = damageValues();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                store.setObject(it.key(), it.value());
        }
        if (damaged) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() - 10));
        }
        const QByteArray before = readFile(path);
        QVERIFY(!before.isEmpty());
        QVERIFY(disk.fill());

        StdoutCapture output;
        JsonFileUserDefaults store(path);
        store.setObject(QStringLiteral("parlova.selectedModel"), QStringLiteral("Small"));
        QCOMPARE(readFile(path), before);
        // A failure from before the handler was set reaches it when it is set.
        QStringList reasons;
        store.setSaveFailureHandler([&](const QString& reason) { reasons.append(reason); });
        QCOMPARE(reasons.size(), 1);
        store.setObject(QStringLiteral("parlova.transcriptionHistory"), QByteArray(3000, 'h'));
        QCOMPARE(readFile(path), before);
        QCOMPARE(reasons.size(), 1);
        // A damaged file is to be kept before it is replaced, and its copy is what finds the disk full.
        const QString reason = reasons.value(0);
        QVERIFY2(reason.endsWith(QStringLiteral("No space left on device"))
                     || reason.endsWith(QStringLiteral("No space left on device)")), qPrintable(reason));
        QCOMPARE(reason.startsWith(QStringLiteral("the damaged settings file cannot be kept aside (")), damaged);
        QCOMPARE(output.finish(), QStringList{QStringLiteral("[UserDefaults] Could not write %1: %2").arg(path, reason)});
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), (QStringList{"filler", "settings.json"}));
        QCOMPARE(store.string(QStringLiteral("parlova.selectedModel")), QStringLiteral("Small"));

        QVERIFY(disk.giveSpaceBack());
        store.setBool(QStringLiteral("parlova.launchAtLogin"), true);
        const JsonFileUserDefaults reopened(path);
        QCOMPARE(reopened.string(QStringLiteral("parlova.selectedModel")), QStringLiteral("Small"));
        QCOMPARE(reopened.data(QStringLiteral("parlova.transcriptionHistory")), QByteArray(3000, 'h'));
        QCOMPARE(reopened.object(QStringLiteral("parlova.launchAtLogin")), QVariant(true));
        QCOMPARE(reopened.array(QStringLiteral("parlova.customDictionary")), damageValues().value("parlova.customDictionary").toList());
        QCOMPARE(reasons.size(), 1);
        // The damaged file was kept before it was replaced.
        const QStringList copies = QDir(disk.path()).entryList({QStringLiteral("settings.unreadable-*.json")}, QDir::Files);
        QCOMPARE(copies.size(), damaged ? 1 : 0);
        if (damaged)
            QCOMPARE(readFile(disk.path() + QLatin1Char('/') + copies.first()), before);
    }

    // The copy a killed write leaves beside the file goes at the next start; nothing else does:
    // not a file of another name, not a copy a running process still writes.
    void leftoverOfAKilledWriteIsRemoved()
    {
        const QString folder = m_dir.filePath(QStringLiteral("killed"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/settings.json");
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--killed-write"), path});
        QVERIFY(writer.waitForFinished(hangGuardMs));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        const QStringList leftovers = QDir(folder).entryList({QStringLiteral("settings.json.*")}, QDir::Files);
        QCOMPARE(leftovers.size(), 1);
        QCOMPARE(readFile(folder + QLatin1Char('/') + leftovers.first()).size(), readFile(path).size());

        const QStringList others{"settings.json.bak", "settings.json.ABCDEFG", "settings.json.ABC-EF",
                                 "settings.jsonAbCdEf", "other.json.AbCdEf", "settings.unreadable-2026-01-01T00-00-00.json"};
        for (const QString& name : others)
            writeFile(folder + QLatin1Char('/') + name, "not the store's");
        QVERIFY(QDir(folder).mkdir(QStringLiteral("settings.json.Folder")));
        writeFile(m_dir.filePath(QStringLiteral("elsewhere")), "linked");
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("elsewhere")), folder + QStringLiteral("/settings.json.Linked")));
        const QString opened = folder + QStringLiteral("/settings.json.Opened");
        writeFile(opened, "still being written");
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), opened});
        QVERIFY(holder.waitForReadyRead(hangGuardMs));

        const JsonFileUserDefaults store(path);
        QCOMPARE(store.data(leftoverKey), QByteArray(700 * 1024, 'a'));
        QVERIFY(!QFile::exists(folder + QLatin1Char('/') + leftovers.first()));
        QStringList expected = others + QStringList{"settings.json", "settings.json.Linked", "settings.json.Opened"};
        expected.sort();
        QStringList remaining = QDir(folder).entryList(QDir::Files | QDir::System);
        remaining.sort();
        QCOMPARE(remaining, expected);
        QVERIFY(QFileInfo(folder + QStringLiteral("/settings.json.Folder")).isDir());
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("elsewhere"))), QByteArray("linked"));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(hangGuardMs));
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
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        // The second process: write every sample and exit.
        if (argc == 3 && qstrcmp(argv[1], "--write-samples") == 0) {
            writeSamples(QString::fromLocal8Bit(argv[2]));
            return 0;
        }
        if (argc == 3 && qstrcmp(argv[1], "--killed-write") == 0)
            return killedWrite(QString::fromLocal8Bit(argv[2]));
        if (argc == 3 && qstrcmp(argv[1], "--hold-open") == 0)
            return holdOpen(QString::fromLocal8Bit(argv[2]));
        TestJsonFileUserDefaults test;
        status = QTest::qExec(&test, argc, argv);
    }
    endTestProgram(status);
}

#include "tst_jsonfileuserdefaults.moc"

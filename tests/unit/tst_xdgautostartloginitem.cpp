// The login item as an XDG autostart entry: where it is written, that its Exec line names the
// program exactly (as a desktop session reads it back), and that failures are reported.
#include "Platform/Linux/XdgAutostartLoginItem.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads an Exec value back into its one argument, the way a desktop session does: string-value
// escapes first, then the quoted argument's escapes, then the field-code escape %%.
QString readExecArgument(const QString& value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r')
                       : next == u's' ? QChar(u' ') : next;
        } else {
            unescaped += value[i];
        }
    }
    if (unescaped.size() < 2 || !unescaped.startsWith(u'"') || !unescaped.endsWith(u'"'))
        return QStringLiteral("<not quoted: %1>").arg(unescaped);
    const QString inner = unescaped.mid(1, unescaped.size() - 2);
    QString argument;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == u'\\' && i + 1 < inner.size()) {
            argument += inner[++i];
        } else if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            return QStringLiteral("<unescaped %1 in: %2>").arg(c).arg(inner);
        } else if (c == u'%') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'%')
                return QStringLiteral("<field code in: %1>").arg(inner);
            argument += u'%';
            ++i;
        } else {
            argument += c;
        }
    }
    return argument;
}

// "success", or the failure's description.
QString outcome(const std::optional<QString>& error)
{
    return error.value_or(QStringLiteral("success"));
}

const QString success = QStringLiteral("success");

QString execLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

} // namespace

class TestXdgAutostartLoginItem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theExecLineNamesTheProgramExactly_data();
    void theExecLineNamesTheProgramExactly();
    void registerWritesTheEntryUnderTheConfigHome();
    void theConfigHomeFallsBackToDotConfig_data();
    void theConfigHomeFallsBackToDotConfig();
    void registeringAgainReplacesTheEntry();
    void unregisterRemovesTheEntryAndToleratesItsAbsence();
    void failuresAreReportedWithTheirCause();
    void isRegisteredReadsTheEntryAsTheDesktopDoes_data();
    void isRegisteredReadsTheEntryAsTheDesktopDoes();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedConfigHome;
    QByteArray m_savedHome;
};

void TestXdgAutostartLoginItem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_savedHome = qgetenv("HOME");
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toUtf8());
}

void TestXdgAutostartLoginItem::cleanup()
{
    if (m_savedConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    qputenv("HOME", m_savedHome);
    m_dir.reset();
}

void TestXdgAutostartLoginItem::theExecLineNamesTheProgramExactly_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("plain") << QStringLiteral("/usr/bin/parlova");
    QTest::newRow("space") << QStringLiteral("/opt/My Apps/parlova");
    QTest::newRow("quote and backtick") << QStringLiteral("/home/a\"b`c/parlova");
    QTest::newRow("dollar") << QStringLiteral("/home/$USER/parlova");
    QTest::newRow("backslash") << QStringLiteral("/home/back\\slash/parlova");
    QTest::newRow("percent") << QStringLiteral("/home/100%f/parlova");
    QTest::newRow("shell characters") << QStringLiteral("/tmp/a;b&c|d>e<f(g)*?#~'/parlova");
    QTest::newRow("tab and newline") << QStringLiteral("/tmp/a\tb\nc/parlova");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/zoë/Programy/parlova");
}

void TestXdgAutostartLoginItem::theExecLineNamesTheProgramExactly()
{
    QFETCH(QString, program);

    const QByteArray entry = XdgAutostartLoginItem::entryText(program);
    QVERIFY2(entry.startsWith("[Desktop Entry]\n"), entry.constData());
    QVERIFY(entry.contains("\nType=Application\n"));
    QCOMPARE(readExecArgument(execLine(entry)), program);
}

void TestXdgAutostartLoginItem::registerWritesTheEntryUnderTheConfigHome()
{
    const QString program = m_dir->filePath(QStringLiteral("build dir/parlova"));
    XdgAutostartLoginItem item(QStringLiteral("parlova"), program);

    const QString expected = m_dir->filePath(QStringLiteral("config/autostart/parlova.desktop"));
    QCOMPARE(item.entryPath(), expected);
    QCOMPARE(outcome(item.registerApp()), success);

    QFile file(expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray entry = file.readAll();
    QCOMPARE(entry, XdgAutostartLoginItem::entryText(program));
    QCOMPARE(readExecArgument(execLine(entry)), program);
    // Nothing but the entry is left in the folder (no temporary file of the atomic write).
    QCOMPARE(QDir(QFileInfo(expected).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("parlova.desktop")});
}

void TestXdgAutostartLoginItem::theConfigHomeFallsBackToDotConfig_data()
{
    QTest::addColumn<QByteArray>("configHome");

    QTest::newRow("unset") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("relative") << QByteArray("relative/config");
}

void TestXdgAutostartLoginItem::theConfigHomeFallsBackToDotConfig()
{
    QFETCH(QByteArray, configHome);

    const QString home = m_dir->filePath(QStringLiteral("home"));
    qputenv("HOME", home.toUtf8());
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);

    XdgAutostartLoginItem item(QStringLiteral("parlova"), QStringLiteral("/usr/bin/parlova"));
    QCOMPARE(item.entryPath(), home + QStringLiteral("/.config/autostart/parlova.desktop"));
    QCOMPARE(outcome(item.registerApp()), success);
    QVERIFY(QFile::exists(home + QStringLiteral("/.config/autostart/parlova.desktop")));
}

void TestXdgAutostartLoginItem::registeringAgainReplacesTheEntry()
{
    XdgAutostartLoginItem before(QStringLiteral("parlova"), QStringLiteral("/old/parlova"));
    XdgAutostartLoginItem after(QStringLiteral("parlova"), QStringLiteral("/new/parlova"));
    QCOMPARE(outcome(before.registerApp()), success);
    QCOMPARE(outcome(after.registerApp()), success);

    QFile file(after.entryPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), XdgAutostartLoginItem::entryText(QStringLiteral("/new/parlova")));
}

void TestXdgAutostartLoginItem::unregisterRemovesTheEntryAndToleratesItsAbsence()
{
    XdgAutostartLoginItem item(QStringLiteral("parlova"), QStringLiteral("/usr/bin/parlova"));
    // Not registered, not even the folder: no failure.
    QCOMPARE(outcome(item.unregisterApp()), success);

    QCOMPARE(outcome(item.registerApp()), success);
    QVERIFY(QFile::exists(item.entryPath()));
    QCOMPARE(outcome(item.unregisterApp()), success);
    QVERIFY(!QFile::exists(item.entryPath()));
    QCOMPARE(outcome(item.unregisterApp()), success);

    // Another app's entry stays.
    XdgAutostartLoginItem other(QStringLiteral("other"), QStringLiteral("/usr/bin/other"));
    QCOMPARE(outcome(other.registerApp()), success);
    QCOMPARE(outcome(item.unregisterApp()), success);
    QVERIFY(QFile::exists(other.entryPath()));
}

void TestXdgAutostartLoginItem::failuresAreReportedWithTheirCause()
{
    XdgAutostartLoginItem item(QStringLiteral("parlova"), QStringLiteral("/usr/bin/parlova"));

    // The autostart folder cannot be made: a file stands in its place.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("config"))));
    QFile blocker(m_dir->filePath(QStringLiteral("config/autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::optional<QString> writeError = item.registerApp();
    QVERIFY(writeError.has_value());
    QVERIFY2(writeError->contains(QStringLiteral("autostart")), qPrintable(*writeError));

    // The entry cannot be removed: a folder stands in its place.
    QVERIFY(blocker.remove());
    QVERIFY(QDir().mkpath(item.entryPath() + QStringLiteral("/inside")));
    const std::optional<QString> removeError = item.unregisterApp();
    QVERIFY(removeError.has_value());
    QVERIFY2(removeError->contains(item.entryPath()), qPrintable(*removeError));
    // The folder is also no entry to write over.
    QVERIFY(item.registerApp().has_value());
}

void TestXdgAutostartLoginItem::isRegisteredReadsTheEntryAsTheDesktopDoes_data()
{
    // What the entry holds (null: no entry) and whether the desktop starts the app from it.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("registered");

    const QByteArray ours = XdgAutostartLoginItem::entryText(QStringLiteral("/usr/bin/parlova"));
    QTest::newRow("no entry") << QByteArray() << false;
    QTest::newRow("our entry") << ours << true;
    QTest::newRow("hidden by the desktop's settings") << ours + "Hidden=true\n" << false;
    QTest::newRow("switched off in GNOME") << ours + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("switched on in GNOME") << ours + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("hidden in another group only") << ours + "[Desktop Action x]\nHidden=true\n" << true;
}

void TestXdgAutostartLoginItem::isRegisteredReadsTheEntryAsTheDesktopDoes()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, registered);

    XdgAutostartLoginItem item(QStringLiteral("parlova"), QStringLiteral("/usr/bin/parlova"));
    if (!entry.isNull()) {
        QVERIFY(QDir().mkpath(QFileInfo(item.entryPath()).path()));
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry);
    }
    QCOMPARE(item.isRegistered(), registered);

    // Registering writes an entry the desktop starts; unregistering leaves none.
    QCOMPARE(outcome(item.registerApp()), success);
    QVERIFY(item.isRegistered());
    QCOMPARE(outcome(item.unregisterApp()), success);
    QVERIFY(!item.isRegistered());
}

PARLOVA_TEST_GUILESS_MAIN(TestXdgAutostartLoginItem)

#include "tst_xdgautostartloginitem.moc"

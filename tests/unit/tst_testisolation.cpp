#include "Core/AppState.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

namespace {

// The second process, a test program started by this one: prints its home folder, then ends as
// a test program ends, or is killed.
[[noreturn]] void printHomeThen(const char* ending)
{
    std::puts(qPrintable(QDir::homePath()));
    std::fflush(stdout);
    if (qstrcmp(ending, "killed") == 0)
        std::raise(SIGKILL);
    endTestProgram(0);
}

// What is left in the folder.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Every test runs with a home folder of its own (tests/support/TestHome.cpp): whatever a test
// builds, the app's settings file, models folder and login item land there and not in the
// folders of whoever runs the tests. The folder goes again once the test program has ended; a
// test program that it starts meanwhile lives in the same folder.
class TestTestIsolation : public QObject {
    Q_OBJECT

private:
    static bool inTestHome(const QString& path)
    {
        const QString home = QDir::homePath();
        return home.contains(QLatin1String("/parlova-test-home-")) && path.startsWith(home + QLatin1Char('/'));
    }

private slots:
    void theAppsFoldersAreInTheTestsHome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("settings file") << JsonFileUserDefaults::standardFilePath();
        QTest::newRow("models folder") << WhisperManager().modelsDirectory().toLocalFile();
        QTest::newRow("login item") << XdgAutostartLoginItem().entryPath();
        QTest::newRow("cache") << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QTest::newRow("state") << qEnvironmentVariable("XDG_STATE_HOME");
    }

    void theAppsFoldersAreInTheTestsHome()
    {
        QFETCH(QString, path);
        QVERIFY2(inTestHome(path), qPrintable(path + QStringLiteral(" is outside ") + QDir::homePath()));
    }

    // The home folder goes once the test program has ended.
    void theHomeIsGoneOnceTheTestsEnd()
    {
        QTemporaryDir tmp;
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tmp.path());
        // Started as CTest starts it, not as a child that lives in this program's home.
        environment.remove(QStringLiteral("PARLOVA_TEST_HOME"));
        test.setProcessEnvironment(environment);
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(QCoreApplication::applicationFilePath(), {QStringLiteral("theAppsFoldersAreInTheTestsHome")});
        QVERIFY(test.waitForFinished(60000));
        const QByteArray output = test.readAll();
        QVERIFY2(test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0, output.constData());
        const QStringList left = entries(tmp.path());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    }

    // A test program started by a test program (in a mode of its own, say) lives in its parent's
    // home as it stands: it makes no home of its own, which it would leave behind when killed, and
    // it removes none when it ends. A PARLOVA_TEST_HOME that names no test home, or one other than
    // HOME (left exported in a shell, say), turns no isolation off: the program makes a home of its
    // own and removes it again.
    void aChildTestProgramLivesInItsParentsHome_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<bool>("inParentsHome");
        QTest::newRow("ended") << QStringLiteral("parent's home") << false << true;
        QTest::newRow("killed") << QStringLiteral("parent's home") << true << true;
        QTest::newRow("a folder that is no test home") << QStringLiteral("/tmp") << false << false;
        QTest::newRow("a test home other than HOME") << QStringLiteral("other test home") << false << false;
    }

    void aChildTestProgramLivesInItsParentsHome()
    {
        QFETCH(QString, marker);
        QFETCH(bool, killed);
        QFETCH(bool, inParentsHome);
        QTemporaryDir tmp;
        QTemporaryDir others(QDir::tempPath() + QStringLiteral("/parlova-test-home-XXXXXX"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tmp.path());
        if (marker == QLatin1String("/tmp"))
            environment.insert(QStringLiteral("PARLOVA_TEST_HOME"), marker);
        else if (marker == QLatin1String("other test home"))
            environment.insert(QStringLiteral("PARLOVA_TEST_HOME"), others.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--print-home-then"), QLatin1String(killed ? "killed" : "ended")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
        const QStringList left = entries(tmp.path());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
        const QString childsHome = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        if (inParentsHome) {
            QCOMPARE(childsHome, QDir::homePath());
        } else {
            QVERIFY2(childsHome.startsWith(tmp.path() + QStringLiteral("/parlova-test-home-")), qPrintable(childsHome));
            QVERIFY(entries(others.path()).isEmpty());
        }
        QVERIFY(QFileInfo(QDir::homePath()).isDir());
    }
};

int main(int argc, char** argv)
{
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        if (argc == 3 && qstrcmp(argv[1], "--print-home-then") == 0)
            printHomeThen(argv[2]);
        TestTestIsolation test;
        status = QTest::qExec(&test, argc, argv);
    }
    endTestProgram(status);
}
#include "tst_testisolation.moc"

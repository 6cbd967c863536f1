#include "Core/AppState.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Every test runs with a home folder of its own (tests/support/TestHome.cpp): whatever a test
// builds, the app's settings file, models folder and login item land there and not in the
// folders of whoever runs the tests. The folder goes again once the test program has ended.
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
        test.setProcessEnvironment(environment);
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(QCoreApplication::applicationFilePath(), {QStringLiteral("theAppsFoldersAreInTheTestsHome")});
        QVERIFY(test.waitForFinished(60000));
        const QByteArray output = test.readAll();
        QVERIFY2(test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0, output.constData());
        const QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestTestIsolation)
#include "tst_testisolation.moc"

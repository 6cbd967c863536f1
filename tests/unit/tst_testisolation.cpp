#include "Core/AppState.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

// Every test runs with a home folder of its own (tests/support/TestHome.cpp): whatever a test
// builds, the app's settings file, models folder and login item land there and not in the
// folders of whoever runs the tests.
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
};

QTEST_GUILESS_MAIN(TestTestIsolation)
#include "tst_testisolation.moc"

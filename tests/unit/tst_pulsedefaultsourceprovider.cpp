#include "Platform/Linux/PulseDefaultSourceProvider.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

// Without a sound server that answers, the question gives no name, and it never holds up the
// recording start for longer than its timeout. (The desktop's real server is asked in the
// end-to-end tests.)
class TestPulseDefaultSourceProvider : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_savedServer;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_savedServer = qgetenv("PULSE_SERVER");
    }

    void cleanupTestCase()
    {
        if (m_savedServer.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_savedServer);
    }

    void givesNoNameWithoutAnAnsweringServer_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nothing at the server's address") << false;
        // Accepts the connection (into its backlog) and never says a word.
        QTest::newRow("server that does not answer") << true;
    }

    void givesNoNameWithoutAnAnsweringServer()
    {
        QFETCH(bool, listening);
        const QString socket = m_dir.filePath(listening ? QStringLiteral("silent") : QStringLiteral("missing"));
        QLocalServer server;
        if (listening)
            QVERIFY2(server.listen(socket), qPrintable(server.errorString()));
        qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toLocal8Bit());

        PulseDefaultSourceProvider provider(std::chrono::milliseconds(300));
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(provider.defaultSourceName(), std::optional<QString>());
        // Bounded by the timeout; the margin only tells a hang from a slow machine.
        QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestPulseDefaultSourceProvider)
#include "tst_pulsedefaultsourceprovider.moc"

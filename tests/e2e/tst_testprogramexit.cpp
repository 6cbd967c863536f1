// Test programs that open the sound server end as the app does: once their results are written,
// without the libraries' teardown, where Qt Multimedia disconnects from the sound server while the
// connection's thread still runs and the process aborts now and then. What they print and their
// exit status stay whole. The probe notes any connection disconnected after main() returned.
#include "TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestTestProgramExit : public QObject {
    Q_OBJECT

private slots:
    void endsWithItsResultsWithoutTheTeardown_data();
    void endsWithItsResultsWithoutTheTeardown();
};

void TestTestProgramExit::endsWithItsResultsWithoutTheTeardown_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");

    const QString capture = QStringLiteral(PARLOVA_MICROPHONE_CAPTURE_TEST);
    const QString fixture = QStringLiteral(PARLOVA_SOUND_SERVER_TEST_PROGRAM);
    const QString records = QStringLiteral("recordsFromTheMicrophone");
    QTest::newRow("microphone capture test") << capture << QStringList{"streamsChunksFromTheDefaultMicrophone"}
        << false << 0 << "PASS   : TestMicrophoneCapture::streamsChunksFromTheDefaultMicrophone()";
    QTest::newRow("passing") << fixture << QStringList{records} << false << 0
                             << "PASS   : SoundServerTestProgram::recordsFromTheMicrophone()";
    QTest::newRow("failing") << fixture << QStringList{records, "fails"} << false << 1
                             << "FAIL!  : SoundServerTestProgram::fails() this function fails when it runs";
    QTest::newRow("passing, into a file") << fixture << QStringList{records} << true << 0
                                          << "PASS   : SoundServerTestProgram::recordsFromTheMicrophone()";
    QTest::newRow("failing, into a file") << fixture << QStringList{records, "fails"} << true << 1
                                          << "FAIL!  : SoundServerTestProgram::fails() this function fails when it runs";
}

void TestTestProgramExit::endsWithItsResultsWithoutTheTeardown()
{
    QFETCH(QString, program);
    QFETCH(QStringList, functions);
    QFETCH(bool, toFile);
    QFETCH(int, exitCode);
    QFETCH(QString, line);

    QTemporaryDir dir;
    const QString probeLog = dir.filePath(QStringLiteral("exit-probe.log"));
    const QString outputFile = dir.filePath(QStringLiteral("results.txt"));
    QProcess test;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PARLOVA_EXIT_PROBE));
    environment.insert(QStringLiteral("PARLOVA_EXIT_PROBE_LOG"), probeLog);
    test.setProcessEnvironment(environment);
    test.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = functions;
    if (toFile)
        arguments = QStringList{QStringLiteral("-o"), outputFile + QStringLiteral(",txt")} + arguments;
    test.start(program, arguments);
    QVERIFY2(test.waitForFinished(60000), "the test program did not end");
    const QByteArray printed = test.readAll();

    QCOMPARE(test.exitStatus(), QProcess::NormalExit);
    QVERIFY2(test.exitCode() == exitCode, printed.constData());
    QByteArray output = printed;
    if (toFile) {
        QFile results(outputFile);
        QVERIFY(results.open(QIODevice::ReadOnly));
        output = results.readAll();
    }
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(line), output.constData());
    // Whole up to QTest's last line.
    QVERIFY2(!lines.isEmpty() && lines.last().startsWith(QLatin1String("********* Finished testing of ")),
        output.constData());
    QFile log(probeLog);
    QVERIFY2(!log.exists(), log.open(QIODevice::ReadOnly) ? log.readAll().constData() : "");
}

PARLOVA_TEST_GUILESS_MAIN(TestTestProgramExit)
#include "tst_testprogramexit.moc"

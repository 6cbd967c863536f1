// SIGINT and SIGTERM arrive as one main-thread notification each, and the process survives them.
#include "Platform/Linux/PosixTerminationSignals.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    void eachSignalIsDeliveredOnce_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }

    void eachSignalIsDeliveredOnce()
    {
        QFETCH(int, number);
        PosixTerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        ::raise(number);
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), number);
        ::raise(number);
        ::raise(number);
        QTRY_COMPARE(spy.count(), 3);
    }
};

PARLOVA_TEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"

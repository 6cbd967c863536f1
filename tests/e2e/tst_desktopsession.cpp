#include <QProcess>
#include <QTest>

#include "TestMain.h"

// The headless desktop that every end-to-end test relies on: an X display, the session bus with a
// notification daemon, the accessibility bus and a default microphone.
class TestDesktopSession : public QObject {
    Q_OBJECT

private slots:
    void servicesAreUp_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("x display") << "xdpyinfo" << QStringList{};
        QTest::newRow("notifications") << "gdbus" << QStringList{"call", "--session", "--dest", "org.freedesktop.DBus",
            "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetNameOwner",
            "org.freedesktop.Notifications"};
        QTest::newRow("accessibility bus") << "gdbus" << QStringList{"call", "--session", "--dest", "org.a11y.Bus",
            "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"};
        QTest::newRow("microphone") << "pactl" << QStringList{"get-default-source"};
    }

    void servicesAreUp()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"

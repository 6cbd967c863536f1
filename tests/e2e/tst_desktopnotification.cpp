#include "DesktopTools.h"
#include "Platform/Linux/LinuxUserNotifier.h"
#include "TestMain.h"

#include <QTest>
#include <QUuid>

// A notification reaches the desktop's notification daemon with the app name, title and text.
class TestDesktopNotification : public QObject {
    Q_OBJECT

private:
private slots:
    void daemonReceivesTheNotification()
    {
        const QString body = QStringLiteral("Please click on a text field before recording. (%1)")
                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        LinuxUserNotifier notifier;
        notifier.deliver(QStringLiteral("Parlova"), body);
        const QStringList expected{QStringLiteral("Parlova"), QStringLiteral("Parlova"), body};
        QTRY_VERIFY_WITH_TIMEOUT(notificationHistory().contains(expected), 10000);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"

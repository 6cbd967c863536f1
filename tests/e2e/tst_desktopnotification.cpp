#include "Platform/Linux/LinuxUserNotifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUuid>

// A notification reaches the desktop's notification daemon with the app name, title and text.
class TestDesktopNotification : public QObject {
    Q_OBJECT

private:
    static QByteArray dunstctl(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("dunstctl"), arguments);
        process.waitForFinished(5000);
        return process.readAllStandardOutput();
    }

    // The daemon's closed notifications, each as app name, summary and body.
    static QList<QStringList> history()
    {
        dunstctl({QStringLiteral("close-all")});
        QList<QStringList> entries;
        const QJsonArray data = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}))
                                    .object()
                                    .value(QStringLiteral("data"))
                                    .toArray()
                                    .at(0)
                                    .toArray();
        for (const QJsonValue& entry : data) {
            const QJsonObject fields = entry.toObject();
            const auto text = [&](const char* key) {
                return fields.value(QLatin1String(key)).toObject().value(QStringLiteral("data")).toString();
            };
            entries.append({text("appname"), text("summary"), text("body")});
        }
        return entries;
    }

private slots:
    void daemonReceivesTheNotification()
    {
        const QString body = QStringLiteral("Please click on a text field before recording. (%1)")
                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        LinuxUserNotifier notifier;
        notifier.deliver(QStringLiteral("Parlova"), body);
        const QStringList expected{QStringLiteral("Parlova"), QStringLiteral("Parlova"), body};
        QTRY_VERIFY_WITH_TIMEOUT(history().contains(expected), 10000);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"

#include "LinuxUserNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void LinuxUserNotifier::deliver(const QString& title, const QString& informativeText)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("suppress-sound"), QVariant(true)}};
    call << QStringLiteral("Parlova") // app_name
         << quint32(0)                // replaces_id
         << QString()                 // app_icon
         << title << informativeText << QStringList() // actions
         << hints << qint32(-1);      // expire_timeout: the server's default
    // Sent without waiting: the reply (the notification's id) is of no use here.
    bus.send(call);
}

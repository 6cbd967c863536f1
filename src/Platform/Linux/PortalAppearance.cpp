#include "PortalAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// The portal's value for "prefer dark"; 0 is no preference and 2 prefers light.
constexpr uint preferDark = 1;
}

PortalAppearance::PortalAppearance(QObject* parent)
    : PortalAppearance(QDBusConnection::sessionBus(), parent)
{
}

PortalAppearance::PortalAppearance(const QDBusConnection& bus, QObject* parent)
    : Appearance(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // The slot's argument type must be known by name before QtDBus matches the signal to it;
    // nothing else in the process need have used it yet.
    qRegisterMetaType<QDBusVariant>();
    // Listen first, so that a change made while the answer is on its way is not lost.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or one without the setting: stay light.
        if (!reply.isError())
            setDark(isDarkScheme(QVariant::fromValue(reply.value())));
        call->deleteLater();
    });
}

bool PortalAppearance::isDarkScheme(const QVariant& value)
{
    QVariant scheme = value;
    // Read answers with the value wrapped in one more variant than SettingChanged sends.
    while (scheme.metaType() == QMetaType::fromType<QDBusVariant>())
        scheme = scheme.value<QDBusVariant>().variant();
    bool isNumber = false;
    const uint number = scheme.toUInt(&isNumber);
    return isNumber && number == preferDark;
}

void PortalAppearance::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                        const QDBusVariant& value)
{
    if (settingsNamespace == appearanceNamespace && key == colorSchemeKey)
        setDark(isDarkScheme(QVariant::fromValue(value)));
}

void PortalAppearance::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

#pragma once

#include "Platform/Appearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

// The freedesktop appearance setting, read from the desktop portal on the session bus
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key "color-scheme",
// 1 meaning dark). It is asked for once, without waiting, when the object is made; its
// SettingChanged signal is followed from then on. Without a bus or a portal, or with "no
// preference" (0) or light (2), the appearance is light.
class PortalAppearance : public Appearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);
    // On the given bus instead of the session bus (tests run a portal of their own).
    explicit PortalAppearance(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isDark() const override { return m_dark; }

    // Whether a color-scheme value (as the portal sends it, wrapped in variants or not) asks for dark.
    static bool isDarkScheme(const QVariant& value);

private slots:
    void onSettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);

private:
    void setDark(bool dark);

    QDBusConnection m_bus;
    bool m_dark = false;
};

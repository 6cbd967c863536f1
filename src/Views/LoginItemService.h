#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class LoginItem;

// The app's login item for the views. The desktop's login item is created on first use.
// QML: LoginItemService.setLaunchAtLogin(enabled), LoginItemService.isLaunchAtLoginEnabled().
// Main thread only.
class LoginItemService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LoginItemService(QObject* parent = nullptr);
    ~LoginItemService() override;

    // Registers the app when enabled, else unregisters it. A failure is logged as
    // "Failed to set launch at login: <error>" and its error returned; success returns "".
    Q_INVOKABLE QString setLaunchAtLogin(bool enabled);
    // Whether the desktop starts the app at login now.
    Q_INVOKABLE bool isLaunchAtLoginEnabled();

    // Installs the login item that every service uses in place of the desktop's (tests install
    // a fake); not owned. Null restores the desktop's.
    static void setShared(LoginItem* item);

private:
    LoginItem& loginItem();

    std::unique_ptr<LoginItem> m_desktop;
};

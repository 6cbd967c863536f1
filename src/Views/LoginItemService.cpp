#include "LoginItemService.h"

#include "Platform/LoginItem.h"
#include "Platform/Platform.h"
#include "Support/Log.h"

namespace {
LoginItem* sharedItem = nullptr;
}

LoginItemService::LoginItemService(QObject* parent)
    : QObject(parent)
{
}

LoginItemService::~LoginItemService() = default;

void LoginItemService::setShared(LoginItem* item)
{
    sharedItem = item;
}

LoginItem& LoginItemService::loginItem()
{
    if (sharedItem)
        return *sharedItem;
    if (!m_desktop)
        m_desktop = createLoginItem();
    return *m_desktop;
}

QString LoginItemService::setLaunchAtLogin(bool enabled)
{
    LoginItem& item = loginItem();
    const std::optional<QString> error = enabled ? item.registerApp() : item.unregisterApp();
    if (!error)
        return {};
    logLine(QStringLiteral("Failed to set launch at login: ") + *error);
    // A failure must still read as one where the platform gives no description.
    return error->isEmpty() ? QStringLiteral("unknown error") : *error;
}

bool LoginItemService::isLaunchAtLoginEnabled()
{
    return loginItem().isRegistered();
}

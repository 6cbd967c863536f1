#pragma once

#include <QString>

#include <optional>

// The app itself as a login item: started by the desktop session at each login while registered.
// Both calls return the failure's description, or nothing when they succeeded. Main thread only.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Starts the app at each login from now on; registering again refreshes the entry.
    virtual std::optional<QString> registerApp() = 0;
    // Stops starting the app at login; an app that is not registered is no failure.
    virtual std::optional<QString> unregisterApp() = 0;
    // Whether the app is started at login now, as the desktop sees it (which its own settings
    // may have changed since).
    virtual bool isRegistered() const = 0;
};

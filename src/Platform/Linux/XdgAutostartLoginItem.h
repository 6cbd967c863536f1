#pragma once

#include "Platform/LoginItem.h"

// The login item as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/<app id>.desktop
// (~/.config when the variable is unset, empty or relative), naming the program to start.
// The folder is looked up at each call, so that a changed environment takes effect.
class XdgAutostartLoginItem : public LoginItem {
public:
    // The running app: app id "parlova", this process's executable.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(const QString& appId, const QString& program);

    // Writes the entry atomically: a reader sees the old entry or the new one, never a part.
    std::optional<QString> registerApp() override;
    // Removes the entry; a missing entry is no failure.
    std::optional<QString> unregisterApp() override;
    // The entry exists and is not switched off (Hidden=true, or X-GNOME-Autostart-enabled=false as
    // desktops' startup settings write it).
    bool isRegistered() const override;

    QString entryPath() const;

    // The entry's text for the program.
    static QByteArray entryText(const QString& program);
    // The program as the value of an Exec key: quoted in whole, with the characters that a
    // quoted argument and a string value reserve escaped, and % doubled.
    static QString execValue(const QString& program);

private:
    const QString m_appId;
    const QString m_program;
};

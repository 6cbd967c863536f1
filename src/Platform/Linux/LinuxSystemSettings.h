#pragma once

#include "Platform/SystemSettings.h"

#include <QStringList>

#include <functional>
#include <optional>

// Opens the matching page of the desktop's settings application: GNOME Settings or the Plasma
// system settings, the current desktop's first when both are installed. The program is started
// detached by its absolute path with a fixed argument list; nothing runs when neither is installed.
class LinuxSystemSettings : public SystemSettings {
public:
    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };
    // The absolute path of an installed program, empty when it is not installed.
    using ExecutableFinder = std::function<QString(const QString& name)>;

    // The running desktop (XDG_CURRENT_DESKTOP) and the programs on the PATH.
    LinuxSystemSettings();
    LinuxSystemSettings(const QString& currentDesktop, ExecutableFinder findExecutable);

    void openPrivacyPane(const QString& anchor) override;

    // What openPrivacyPane() starts for the anchor; none for an unknown anchor or when no settings
    // application with such a page is installed.
    std::optional<Command> command(const QString& anchor) const;

private:
    QString m_currentDesktop;
    ExecutableFinder m_findExecutable;
};

#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Pasteboard;
class SystemSettings;

// What the settings tabs ask of the desktop: the general pasteboard and the settings application.
// QML: DesktopServices.copyText(text), DesktopServices.openPrivacySettings("Privacy_Microphone").
// The desktop's own services are created on first use.
class DesktopServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DesktopServices(QObject* parent = nullptr);
    ~DesktopServices() override;

    // Replaces everything on the general pasteboard with the text, as plain text.
    Q_INVOKABLE void copyText(const QString& text);
    // Opens the settings page of a privacy anchor ("Privacy_Microphone", "Privacy_Accessibility").
    Q_INVOKABLE void openPrivacySettings(const QString& anchor);

    // Tests: the pasteboard and the settings application that every instance uses from now on, in
    // place of the desktop's (not owned); null gives the desktop's back.
    static void setPasteboard(Pasteboard* pasteboard);
    static void setSystemSettings(SystemSettings* settings);

private:
    Pasteboard& pasteboard();
    SystemSettings& systemSettings();

    std::unique_ptr<Pasteboard> m_desktopPasteboard;
    std::unique_ptr<SystemSettings> m_desktopSettings;
};

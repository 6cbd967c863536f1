#pragma once

#include <QString>

// The desktop's settings application. Used on the main thread only.
class SystemSettings {
public:
    // The privacy pages the app sends the user to.
    static inline const QString microphoneAnchor = QStringLiteral("Privacy_Microphone");
    static inline const QString accessibilityAnchor = QStringLiteral("Privacy_Accessibility");

    virtual ~SystemSettings();

    // Opens the settings page behind a privacy anchor, where the desktop has one. Fire and forget:
    // an unknown anchor, or a desktop without a settings application, does nothing.
    virtual void openPrivacyPane(const QString& anchor) = 0;
};

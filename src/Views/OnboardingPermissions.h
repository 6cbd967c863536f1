#pragma once

#include "Core/AppState.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class Accessibility;
class MicrophoneAuthorization;

// What the onboarding's permissions step does with the two permissions: it reads both into the
// state, asks for the microphone and leads the user to grant accessibility trust. The Privacy tab
// reads them the same way while it is on screen. Every press of
// the accessibility request starts one more trust poll (AccessibilityTrustPoll), which lives on
// in the state after the step has gone, while the window that asked stays on screen. Main thread
// only.
class OnboardingPermissions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)

public:
    explicit OnboardingPermissions(QObject* parent = nullptr);

    AppState* appState() const { return m_appState; }
    void setAppState(AppState* appState);

    // Re-reads both permission flags.
    Q_INVOKABLE void checkPermissions();
    // Asks for the microphone; the answer reaches the microphone flag on a later turn of the
    // main event loop, on whatever thread the platform answers.
    Q_INVOKABLE void requestMicrophonePermission();
    // Asks the desktop for trust, then checks once a second until the process is trusted or the
    // window goes off screen.
    Q_INVOKABLE void requestAccessibilityPermission(QWindow* window = nullptr);

    // The services asked; the platform's own unless a test installed others (not owned; null
    // restores the platform's).
    static void setServices(MicrophoneAuthorization* microphone, Accessibility* accessibility);
    static MicrophoneAuthorization& microphone();
    static Accessibility& accessibility();

signals:
    void appStateChanged();

private:
    QPointer<AppState> m_appState;
};

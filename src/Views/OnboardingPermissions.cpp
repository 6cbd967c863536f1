#include "OnboardingPermissions.h"

#include "AccessibilityTrustPoll.h"

#include "Core/AppState.h"
#include "Platform/Accessibility.h"
#include "Platform/MicrophoneAuthorization.h"
#include "Platform/Platform.h"

#include <QCoreApplication>

#include <memory>

namespace {

MicrophoneAuthorization* installedMicrophone = nullptr;
Accessibility* installedAccessibility = nullptr;

} // namespace

OnboardingPermissions::OnboardingPermissions(QObject* parent)
    : QObject(parent)
{
}

void OnboardingPermissions::setAppState(AppState* appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    emit appStateChanged();
}

void OnboardingPermissions::setServices(MicrophoneAuthorization* microphone, Accessibility* accessibility)
{
    installedMicrophone = microphone;
    installedAccessibility = accessibility;
}

MicrophoneAuthorization& OnboardingPermissions::microphone()
{
    if (installedMicrophone)
        return *installedMicrophone;
    static const std::unique_ptr<MicrophoneAuthorization> platform = createMicrophoneAuthorization();
    return *platform;
}

Accessibility& OnboardingPermissions::accessibility()
{
    if (installedAccessibility)
        return *installedAccessibility;
    static const std::unique_ptr<Accessibility> platform = createAccessibility();
    return *platform;
}

void OnboardingPermissions::checkPermissions()
{
    if (!m_appState)
        return;
    m_appState->setHasMicrophonePermission(microphone().isAuthorized());
    m_appState->setHasAccessibilityPermission(accessibility().isProcessTrusted());
}

void OnboardingPermissions::requestMicrophonePermission()
{
    if (!m_appState)
        return;
    // The answer may come on any thread and after the step has gone: it is handed to the main
    // thread, which stores it if the state still lives.
    QPointer<AppState> appState = m_appState;
    microphone().requestAccess([appState](bool granted) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [appState, granted] {
                if (appState)
                    appState->setHasMicrophonePermission(granted);
            },
            Qt::QueuedConnection);
    });
}

void OnboardingPermissions::requestAccessibilityPermission(QWindow* window)
{
    if (!m_appState)
        return;
    accessibility().requestTrust();
    new AccessibilityTrustPoll(accessibility(), *m_appState, window);
}

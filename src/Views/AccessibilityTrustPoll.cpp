#include "AccessibilityTrustPoll.h"

#include "Core/AppState.h"
#include "Platform/Accessibility.h"

AccessibilityTrustPoll::AccessibilityTrustPoll(Accessibility& accessibility, AppState& appState)
    : QObject(&appState)
    , m_accessibility(accessibility)
    , m_appState(appState)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AccessibilityTrustPoll::check);
    m_timer.start();
}

void AccessibilityTrustPoll::check()
{
    if (!m_accessibility.isProcessTrusted())
        return;
    m_appState.setHasAccessibilityPermission(true);
    m_timer.stop();
    deleteLater();
}

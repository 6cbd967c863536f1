#include "AccessibilityTrustPoll.h"

#include "Core/AppState.h"
#include "Platform/Accessibility.h"

#include <QWindow>

AccessibilityTrustPoll::AccessibilityTrustPoll(Accessibility& accessibility, AppState& appState, QWindow* window)
    : QObject(&appState)
    , m_accessibility(accessibility)
    , m_appState(appState)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AccessibilityTrustPoll::check);
    if (window) {
        // Off screen nobody waits for the answer; the window reads the permissions afresh when
        // it shows them again.
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                finish();
        });
        connect(window, &QObject::destroyed, this, &AccessibilityTrustPoll::finish);
    }
    m_timer.start();
}

void AccessibilityTrustPoll::check()
{
    if (!m_accessibility.isProcessTrusted())
        return;
    m_appState.setHasAccessibilityPermission(true);
    finish();
}

void AccessibilityTrustPoll::finish()
{
    m_timer.stop();
    deleteLater();
}

#pragma once

#include "Platform/Accessibility.h"
#include "Platform/Linux/FocusSearch.h"

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _XDisplay Display;

// The accessibility interface over AT-SPI 2. The process counts as trusted while the desktop's
// accessibility bus answers and reports itself enabled; requesting trust enables it. The frontmost
// application is the owner (_NET_WM_PID) of the active window, or of the window with the input
// focus where no window manager names one. Its focused element is found by a search for the
// focused state. Our own process is never searched: a synchronous call into ourselves would wait
// for the very event loop that makes it.
class AtspiAccessibility : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    bool isProcessTrusted() const override;
    void requestTrust() override;

    AccessibilityElementPtr focusedElement() override;
    std::optional<qint64> frontmostApplicationPid() const override;
    AccessibilityElementPtr focusedElementOfApplication(qint64 pid) override;
    std::optional<quint64> focusedWindow() const override;
    bool isKeyboardFocusNowhere() const override;
    // Needs no accessibility: the class is a property of the window.
    QStringList frontmostWindowClass() const override;

private:
    bool ensureDisplay() const;
    bool ensureConnected();
    // The application on the bus with this process identifier (a new reference), or null.
    AtspiAccessible* application(qint64 pid) const;
    AccessibilityElementPtr focusedIn(AtspiAccessible* application, bool activeWindowsOnly,
        const FocusSearch::Limits& limits) const;

    bool m_connected = false;
    Display* m_display = nullptr;
};

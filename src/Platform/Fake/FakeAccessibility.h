#pragma once

#include "Platform/Accessibility.h"

#include <QHash>

// The accessibility interface for tests: trust and the focused elements are set by the test.
class FakeAccessibility : public Accessibility {
public:
    bool isProcessTrusted() const override { return trusted; }
    void requestTrust() override { ++trustRequests; }

    AccessibilityElementPtr focusedElement() override { return trusted ? focused : nullptr; }
    std::optional<qint64> frontmostApplicationPid() const override { return frontmostPid; }
    AccessibilityElementPtr focusedElementOfApplication(qint64 pid) override
    {
        return trusted ? focusedByPid.value(pid) : nullptr;
    }
    std::optional<quint64> focusedWindow() const override { return window; }
    bool isKeyboardFocusNowhere() const override { return focusNowhere; }
    QStringList frontmostWindowClass() const override { return windowClass; }

    bool trusted = true;
    int trustRequests = 0;
    AccessibilityElementPtr focused;
    std::optional<qint64> frontmostPid;
    QHash<qint64, AccessibilityElementPtr> focusedByPid;
    std::optional<quint64> window;
    bool focusNowhere = false;
    QStringList windowClass;
};

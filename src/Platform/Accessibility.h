#pragma once

#include "Platform/AccessibilityElement.h"

#include <QStringList>

#include <optional>

// The desktop's accessibility interface: whether this process may use it, and the element that has
// the keyboard focus. Used on the main thread only.
class Accessibility {
public:
    virtual ~Accessibility();

    // Whether this process may read and write other applications' elements; asked afresh each call.
    virtual bool isProcessTrusted() const = 0;
    // Leads the user to grant trust (or grants it where the desktop needs no consent).
    virtual void requestTrust() = 0;

    // The element with the keyboard focus in the frontmost application, or null.
    virtual AccessibilityElementPtr focusedElement() = 0;
    // The process identifier of the application whose window is active, if any.
    virtual std::optional<qint64> frontmostApplicationPid() const = 0;
    // The focused element of the application with this process identifier, or null.
    virtual AccessibilityElementPtr focusedElementOfApplication(qint64 pid) = 0;
    // The top-level window that has the keyboard focus, if any; known without trust, and for
    // applications that are not on the accessibility interface at all.
    virtual std::optional<quint64> focusedWindow() const = 0;
    // Whether the keys typed now would reach no window at all: the focus is on none, or on the
    // desktop's root with the pointer over no window (a focused window closed, say).
    virtual bool isKeyboardFocusNowhere() const = 0;
    // The window class of the active top-level window as the window system names it (on X11 the
    // two strings of WM_CLASS, instance first); empty when there is none.
    virtual QStringList frontmostWindowClass() const = 0;
};

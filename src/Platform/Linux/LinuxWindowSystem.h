#pragma once

#include "Platform/WindowSystem.h"

#include <QString>

// Floating windows on an X11 desktop: Qt's window flags plus the extended window-manager hints
// for "on every workspace" and "not in the task bar", which Qt does not set itself.
class LinuxWindowSystem : public WindowSystem {
public:
    // Why no X11 desktop can be reached (DISPLAY unset, no server behind it); empty when one can.
    static QString unavailableReason();

    QPoint pointerPosition() const override;
    std::optional<QRect> visibleFrame(QPoint point) const override;
    void makeFloating(QWindow* window) override;
    void orderFront(QWindow* window) override;
    void orderOut(QWindow* window) override;
};

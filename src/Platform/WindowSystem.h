#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class QWindow;

// What the floating windows need of the desktop: where the pointer is, the usable area of the
// screen under it, and windows that float above all others without taking the keyboard focus.
// Coordinates are global, in logical pixels, with y growing downwards. Main thread only.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual QPoint pointerPosition() const = 0;
    // The visible frame (the screen less its panels) of the screen under the point, else of the
    // primary screen; none when there is no screen at all.
    virtual std::optional<QRect> visibleFrame(QPoint point) const = 0;

    // Makes the window frameless, above all others, on every workspace, out of the task bar and
    // unable to take the keyboard focus. Call once, before the window is first shown.
    virtual void makeFloating(QWindow* window) = 0;
    // Puts a floating window on screen in front of all others, leaving the focus where it is.
    virtual void orderFront(QWindow* window) = 0;
    virtual void orderOut(QWindow* window) = 0;
};

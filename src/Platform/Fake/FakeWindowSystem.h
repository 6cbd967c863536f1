#pragma once

#include "Platform/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// A desktop for tests: the pointer and the visible frame are set by the test, and windows are
// recorded instead of being put on screen.
class FakeWindowSystem : public WindowSystem {
public:
    QPoint pointer;
    std::optional<QRect> frame = QRect(0, 0, 1440, 875);

    QList<QPointer<QWindow>> floatingWindows;
    int orderFrontCount = 0;
    int orderOutCount = 0;
    QPointer<QWindow> frontWindow;

    QPoint pointerPosition() const override { return pointer; }
    std::optional<QRect> visibleFrame(QPoint) const override { return frame; }
    void makeFloating(QWindow* window) override;
    void orderFront(QWindow* window) override;
    void orderOut(QWindow* window) override;
};

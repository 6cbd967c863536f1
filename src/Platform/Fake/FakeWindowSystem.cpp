#include "FakeWindowSystem.h"

void FakeWindowSystem::makeFloating(QWindow* window)
{
    floatingWindows.append(window);
}

void FakeWindowSystem::orderFront(QWindow* window)
{
    ++orderFrontCount;
    frontWindow = window;
}

void FakeWindowSystem::orderOut(QWindow* window)
{
    ++orderOutCount;
    if (frontWindow == window)
        frontWindow = nullptr;
}

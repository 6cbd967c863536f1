#include "XErrorRecorder.h"

#include <X11/Xlib.h>

namespace {
int recorded = 0;
XErrorHandler found = nullptr;

int record(Display*, XErrorEvent*)
{
    ++recorded;
    return 0;
}
} // namespace

XErrorRecorder::XErrorRecorder()
{
    recorded = 0;
    found = XSetErrorHandler(record);
}

XErrorRecorder::~XErrorRecorder()
{
    XSetErrorHandler(found);
}

int XErrorRecorder::count() const
{
    return recorded;
}

bool XErrorRecorder::isInstalled() const
{
    const XErrorHandler current = XSetErrorHandler(record);
    if (current != record)
        XSetErrorHandler(current);
    return current == record;
}

void XErrorRecorder::causeBadWindow(Display* display)
{
    // The id of a window that no longer exists.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    XMapWindow(display, window);
    XSync(display, False);
}

bool XErrorRecorder::causeBadWindowElsewhere()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    causeBadWindow(display);
    XCloseDisplay(display);
    return true;
}

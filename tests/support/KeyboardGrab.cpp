#include "KeyboardGrab.h"

#include <X11/Xlib.h>

bool keyboardGrabbedElsewhere()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int status =
        XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    return status == AlreadyGrabbed;
}

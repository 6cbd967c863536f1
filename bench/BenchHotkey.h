#pragma once

// Include after any Qt header: X11's macros (None, Bool, Status …) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Alt+Space on the X server, pressed and released as a keyboard would, for the benchmarks that
// drive the real app on their own headless desktop.
class BenchHotkey {
public:
    BenchHotkey()
        : m_display(XOpenDisplay(nullptr))
    {
        if (m_display) {
            m_alt = XKeysymToKeycode(m_display, XK_Alt_L);
            m_space = XKeysymToKeycode(m_display, XK_space);
        }
    }
    ~BenchHotkey()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    BenchHotkey(const BenchHotkey&) = delete;
    BenchHotkey& operator=(const BenchHotkey&) = delete;

    bool isValid() const { return m_display && m_alt && m_space; }
    void press() { send(m_alt, true), send(m_space, true), XSync(m_display, False); }
    void release() { send(m_space, false), send(m_alt, false), XSync(m_display, False); }

private:
    void send(unsigned int key, bool down) { XTestFakeKeyEvent(m_display, key, down, CurrentTime); }

    Display* m_display;
    unsigned int m_alt = 0;
    unsigned int m_space = 0;
};

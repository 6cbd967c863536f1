#pragma once

#include <QtGlobal>

// A key press or a change of the held modifiers as this application receives it, in the stored
// form's terms: a macOS virtual key code (US ANSI positions) and modifier flags in the layout of
// a macOS keyboard event (command 0x100000, option 0x80000, control 0x40000, shift 0x20000,
// numeric pad 0x200000; the low 16 bits are device-dependent and carry nothing here).
struct KeyboardEvent {
    // The event types, numbered as the masks of KeyEventMonitor count them.
    enum Type : quint8 {
        keyDown = 10,
        flagsChanged = 12,
    };

    Type type = keyDown;
    // The key pressed, or for a modifier change the modifier key that went down or up.
    quint16 keyCode = 0;
    // The modifiers held after the event.
    quint32 modifierFlags = 0;
};

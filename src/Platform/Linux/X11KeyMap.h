#pragma once

#include <QtGlobal>

#include <optional>

struct _XDisplay;

// Translates the stored form of a hotkey (macOS virtual key codes of the US ANSI layout and
// Carbon modifier masks) into X11 terms. Key codes are positional: each names the physical key
// in that place of a US keyboard, as a Linux input code (the X keycode on evdev servers is that
// code + 8) and as the keysym the key carries on a US layout, for servers numbered otherwise.
class X11KeyMap {
public:
    // The Linux input code of the key in that position, or none for a code of no key.
    static std::optional<int> evdevCode(quint32 keyCode);
    // The US-layout keysym of the key in that position, or none.
    static std::optional<unsigned long> keysym(quint32 keyCode);
    // The other way: the key code of the key with this Linux input code, or with this keysym
    // (either case of a letter), or none for a key that the stored form cannot name.
    static std::optional<quint32> keyCodeForEvdev(int evdevCode);
    static std::optional<quint32> keyCodeForKeysym(unsigned long keysym);
    // Whether the server numbers its keys as the Linux input codes + 8 (Xvfb, Xorg on evdev or
    // libinput); other servers are read through the keysyms.
    static bool usesEvdevKeycodes(_XDisplay* display);
    // The X modifier state for a Carbon mask; option and command go to the modifiers that hold
    // Alt and Super on the server (usually Mod1 and Mod4). Other bits are dropped.
    static unsigned int xModifiers(quint32 carbonModifiers, unsigned int altMask, unsigned int superMask);
};

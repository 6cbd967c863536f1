#include "XTestKeySynthesizer.h"

#include "X11GlobalHotkey.h"

#include <QList>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <optional>

namespace {
std::optional<KeySym> keysymForVirtualKey(quint16 virtualKey)
{
    switch (virtualKey) {
    case KeySynthesizer::keyV:
        return XK_v;
    case KeySynthesizer::keyDelete:
        return XK_BackSpace;
    case KeySynthesizer::keyInsert:
        return XK_Insert;
    default:
        return std::nullopt;
    }
}

// The modifier keys to hold for the flags, in press order.
QList<KeySym> modifierKeysyms(quint64 flags)
{
    QList<KeySym> keys;
    if (flags & (KeySynthesizer::commandFlag | KeySynthesizer::controlFlag))
        keys << XK_Control_L;
    if (flags & KeySynthesizer::shiftFlag)
        keys << XK_Shift_L;
    if (flags & KeySynthesizer::optionFlag)
        keys << XK_Alt_L;
    return keys;
}

// The keycodes of modifier keys that are down right now (Caps Lock aside: it locks, it is not held).
QList<KeyCode> heldModifiers(Display* display)
{
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    QList<KeyCode> held;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return held;
    for (int modifier = 0; modifier < 8; ++modifier) {
        if (modifier == LockMapIndex)
            continue;
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code != 0 && (keys[code / 8] & (1 << (code % 8))) && !held.contains(code))
                held << code;
        }
    }
    XFreeModifiermap(map);
    return held;
}
} // namespace

XTestKeySynthesizer::XTestKeySynthesizer()
    : m_display(XOpenDisplay(nullptr))
{
}

XTestKeySynthesizer::~XTestKeySynthesizer()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestKeySynthesizer::prepareToType()
{
    if (!m_display)
        return;
    // While a pressed hotkey holds the keyboard, modifiers let go of meanwhile reach no window.
    constexpr int pollMs = 10;
    for (int waited = 0; waited < modifierWaitMs && !heldModifiers(m_display).isEmpty(); waited += pollMs)
        QThread::msleep(pollMs);
    const QList<KeyCode> held = heldModifiers(m_display);
    if (held.isEmpty())
        return;
    // The focused window saw these go down. Released with nothing between, a toolkit takes them for
    // a tap of the modifier (an Alt tap opens a menu bar), so a key that types nothing and is bound
    // to nothing comes first.
    const KeyCode spare = unusedKeycode();
    X11GlobalHotkey::whileKeyboardFree(m_display, [&](Display* display) {
        if (spare != 0) {
            XTestFakeKeyEvent(display, spare, True, CurrentTime);
            XTestFakeKeyEvent(display, spare, False, CurrentTime);
        }
        for (KeyCode code : held)
            XTestFakeKeyEvent(display, code, False, CurrentTime);
    });
}

unsigned char XTestKeySynthesizer::unusedKeycode()
{
    if (m_unusedKeycode)
        return *m_unusedKeycode;
    m_unusedKeycode = 0;
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(m_display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* map = XGetKeyboardMapping(m_display, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &perKeycode);
    if (!map)
        return 0;
    // The highest keycode without a symbol: the low ones belong to keys that keyboards have.
    for (int keycode = maxKeycode; keycode >= minKeycode && !*m_unusedKeycode; --keycode) {
        const KeySym* syms = map + (keycode - minKeycode) * perKeycode;
        if (std::all_of(syms, syms + perKeycode, [](KeySym sym) { return sym == NoSymbol; }))
            m_unusedKeycode = static_cast<unsigned char>(keycode);
    }
    XFree(map);
    return *m_unusedKeycode;
}

bool XTestKeySynthesizer::postKeyStroke(quint16 virtualKey, quint64 flags)
{
    const std::optional<KeySym> keysym = keysymForVirtualKey(virtualKey);
    if (!m_display || !keysym)
        return false;
    const KeyCode key = XKeysymToKeycode(m_display, *keysym);
    if (key == 0)
        return false;
    QList<KeyCode> modifiers;
    for (KeySym modifier : modifierKeysyms(flags)) {
        const KeyCode code = XKeysymToKeycode(m_display, modifier);
        if (code == 0)
            return false;
        modifiers << code;
    }
    // The hotkey's hold would take our keys: the keyboard is the focused window's while they go.
    X11GlobalHotkey::whileKeyboardFree(m_display, [&](Display* display) {
        for (KeyCode code : modifiers)
            XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
            XTestFakeKeyEvent(display, *it, False, CurrentTime);
    });
    return true;
}

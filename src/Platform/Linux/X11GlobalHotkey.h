#pragma once

#include "Platform/GlobalHotkey.h"

#include <array>

class QSocketNotifier;
struct _XDisplay;
union _XEvent;

// The global hotkey on an X11 server: a passive key grab on the root window, made on a display
// connection of its own whose socket the event loop watches. The grab is made once per state of
// the lock modifiers (Caps Lock, Num Lock) so that they do not disable the hotkey.
class X11GlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    explicit X11GlobalHotkey(QObject* parent = nullptr);
    ~X11GlobalHotkey() override;

    int registerHotkey(quint32 keyCode, quint32 modifiers) override;
    void unregisterHotkey() override;
    // Ends the active keyboard grab that a held hotkey brings and watches for the release
    // through raw key events on the root window instead (XInput 2.1 or later).
    bool releaseKeyboardGrab() override;

private:
    bool openDisplay();
    void findModifierMasks();
    int xKeycode(quint32 keyCode) const;
    void readEvents();
    void readEventsLater();
    void handleEvent(_XEvent& event);
    void finishPress();
    void selectRawKeyReleases(bool select);

    _XDisplay* m_display = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    unsigned long m_root = 0;
    bool m_evdevKeycodes = false;
    bool m_detectableAutoRepeat = false;
    int m_xinputOpcode = -1;   // -1 without XInput 2.1
    unsigned int m_altMask = 0;
    unsigned int m_superMask = 0;
    std::array<unsigned int, 4> m_lockVariants{};

    int m_grabbedKeycode = 0;  // 0 while nothing is registered
    unsigned int m_grabbedState = 0;

    int m_heldKeycode = 0;     // the key of a reported press until its release
    bool m_watchingRawRelease = false;
};

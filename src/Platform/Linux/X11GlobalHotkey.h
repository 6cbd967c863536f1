#pragma once

#include "ChordGrab.h"
#include "Platform/GlobalHotkey.h"

#include <QSet>

#include <array>

class QSocketNotifier;
struct _XDisplay;
union _XEvent;

// The global hotkey on an X11 server: a passive key grab on the root window, made on a display
// connection of its own whose socket the event loop watches. The grab is made once per state of
// the lock modifiers (Caps Lock, Num Lock) so that they do not disable the hotkey. From a press until
// every key of the combination is up the whole keyboard is held (see ChordGrab), on the focused
// window itself: the window gets its focus back at once, so that its toolkit keeps its field focused.
class X11GlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    explicit X11GlobalHotkey(QObject* parent = nullptr);
    ~X11GlobalHotkey() override;

    int registerHotkey(quint32 keyCode, quint32 modifiers) override;
    void unregisterHotkey() override;
    // Ends the keyboard grab that a pressed hotkey holds and, while its key is still down, watches
    // for the release through raw key events on the root window instead (XInput 2.1 or later).
    // While the key stays held its auto-repeat is off, so that it does not type into the window
    // that now receives the keys. Keys of the combination still down then reach that window when
    // they go up.
    bool releaseKeyboardGrab() override;
    void abandonPress() override;

    // Releases the keyboard grab of a hotkey pressed right now, if any; synthesized keys call this
    // so that they reach the focused window and not our own connection. Main thread only.
    static void releaseActiveKeyboardGrab();

private:
    bool openDisplay();
    void findModifierMasks();
    int xKeycode(quint32 keyCode) const;
    void readEvents();
    void readEventsLater();
    void handleEvent(_XEvent& event);
    void handlePress(const _XEvent& event);
    // The keys of the combination that are down on the server now.
    QSet<int> chordKeysDown() const;
    void run(const QList<ChordGrab::Step>& steps);
    void holdKeyboard();
    void releaseKeyboard();
    void finishPress();
    void selectRawKeyReleases(bool select);
    void setAutoRepeat(int keycode, bool on);
    // The auto-repeat that a held hotkey turns off belongs to the X server and outlives us: an
    // exit that skips the teardown (exit() from anywhere) still gives it back.
    static void restoreAutoRepeatAtExit();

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
    QSet<int> m_modifierKeys;  // the keys that give the combination's modifiers

    ChordGrab m_chord;
    unsigned long m_heldOn = 0;  // the window the keyboard is held on
    bool m_watchingRawRelease = false;
    unsigned long m_handedBackSerial = 0; // the request that handed the keyboard back
    int m_repeatOffKeycode = 0; // a key whose auto-repeat we turned off until its release
};

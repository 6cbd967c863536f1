#pragma once

#include "AutoRepeatSwitch.h"
#include "ChordGrab.h"
#include "Platform/GlobalHotkey.h"

#include <QSet>
#include <QTimer>

#include <array>
#include <functional>

class QSocketNotifier;
struct _XDisplay;
union _XEvent;

// The global hotkey on an X11 server: a passive key grab on the root window, made on a display
// connection of its own whose socket the event loop watches. The grab is made once per state of
// the lock modifiers (Caps Lock, Num Lock) so that they do not disable the hotkey. From a press until
// every key of the combination is up the whole keyboard is held (see ChordGrab), on the focused
// window itself: the window gets its focus back at once, so that its toolkit keeps its field focused.
// Should that window go away, the keyboard is held again on the next focus. The hotkey's release is
// watched for through raw key events (XInput 2.1 or later), which come whoever holds the keyboard.
class X11GlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    explicit X11GlobalHotkey(QObject* parent = nullptr);
    ~X11GlobalHotkey() override;

    int registerHotkey(quint32 keyCode, quint32 modifiers) override;
    void unregisterHotkey() override;
    // Hands the keyboard that a pressed hotkey holds to the focused window until the event loop
    // next runs, so that the keys synthesized meanwhile reach that window; then it is held again
    // while keys of the combination are still down. While the hotkey's key is down and the
    // keyboard is handed back, that key's auto-repeat is off, so that it does not type into the
    // window; a note of it in the runtime folder lets the next start switch it on again should
    // this process end before it could.
    bool releaseKeyboardGrab() override;
    void abandonPress() override;
    void armTypeAhead() override;
    void releaseTypeAhead() override;
    bool typeAheadLeaked() const override { return m_typeAheadLeaked; }

    // Runs post, which synthesizes keys on the connection it is given, with the keyboard free of
    // any hotkey's hold, so that they reach the focused window and not our own connection, and
    // waits until the server has them. A hotkey that holds the keyboard lets go of it and takes it
    // up again within one grab of the server on its own connection: the server serves no other
    // client's requests meanwhile, so no key that another program synthesizes gets in between.
    // The server grab does not hold back the user's own keys: one typed in that instant reaches
    // the window among ours. Without a hold the keys go on own. Main thread only.
    static void whileKeyboardFree(_XDisplay* own, const std::function<void(_XDisplay*)>& post);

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
    void takeKeyboardBack();
    // Selects the raw key events needed now: releases while a press is held, presses while keys
    // typed ahead may reach a window.
    void updateRawSelection();
    void handleRawEvent(int type, int keycode);
    void replayTypedKeys();
    void typeAheadTimedOut();
    // Gives the keyboard back and replays the keys typed ahead.
    void endTypeAhead();
    // The window the keyboard was held on went away, and the server ended the grab with it.
    void keyboardLost();
    void watchHeldOnWindow(bool watch);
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
    bool m_watchingHeldOn = false; // for its going away
    bool m_watchingRawRelease = false;
    bool m_watchingRawPress = false;
    // The held key's auto-repeat, off while the keyboard is handed back.
    AutoRepeatSwitch m_autoRepeat;

    // The type-ahead's time limit; once it has run out, the keys typed go to the focused window,
    // and whether any were typed is noted.
    QTimer m_typeAheadLimit;
    bool m_typeAheadOverrun = false;
    bool m_typeAheadLeaked = false;
};

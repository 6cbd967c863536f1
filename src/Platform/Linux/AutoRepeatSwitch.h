#pragma once

#include <QString>

struct _XDisplay;

// The X server's auto-repeat of one key, switched off for a while and then on again. The per-key
// repeat belongs to the server and outlives the client that switched it: a key left off would
// never repeat again in the session. So an exit that skips the teardown (exit() from anywhere)
// still switches it on, and a note in the user's runtime folder, written and closed before the key
// is switched off and removed once it is on again, lets the next start switch it on after a kill.
// Main thread only.
class AutoRepeatSwitch {
public:
    AutoRepeatSwitch();
    ~AutoRepeatSwitch();
    AutoRepeatSwitch(const AutoRepeatSwitch&) = delete;
    AutoRepeatSwitch& operator=(const AutoRepeatSwitch&) = delete;

    // Works on the display from here on (it must outlive the switching); a key that an earlier
    // run on this display noted and left off repeats again.
    void attach(_XDisplay* display);
    // Switches the key's repeat off, and that of a key switched off before on again.
    void switchOff(int keycode);
    // Switches the repeat of the key switched off on again, if there is one.
    void switchOn();

private:
    static void switchOnAtExit();
    // The note's path for the display; empty without a runtime folder.
    QString notePath() const;
    // Notes the key in the note's file, closed on return; a note that cannot be written is told.
    void writeNote(int keycode) const;
    void switchOnNotedKey();
    // Every keyboard device repeats on its own (the one for synthesized input too), so the key's
    // repeat is switched on each of them, and on the core keyboard.
    void switchOnEveryKeyboard(int keycode, bool on);

    _XDisplay* m_display = nullptr;
    int m_keyOff = 0;
    QString m_note;
};

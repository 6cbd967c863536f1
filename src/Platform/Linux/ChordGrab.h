#pragma once

#include <QList>
#include <QSet>

// What a global hotkey does with the keyboard from a press of its combination until every key of
// the combination is up. The press's own grab ends when the hotkey's key goes up; a modifier let go
// of after that would reach the focused window as a modifier pressed and released with nothing
// between, which toolkits take as a tap of it (an Alt tap gives a Qt window's menu bar the
// keyboard). So the keyboard is held from the press until the key and every key that gives one of
// the combination's modifiers are up, whichever goes up last; only synthesized keys, which would
// otherwise come back to the holder, take it away earlier. Keys are X keycodes; the caller reads
// which keys are down from the server and carries the steps out in order.
class ChordGrab {
public:
    enum class Step {
        holdKeyboard,     // grab the whole keyboard, so that no key reaches the focused window
        releaseKeyboard,  // give it back
        watchRawRelease,  // the key is still down without the grab: watch for its release elsewhere
        reportPress,
        reportRelease,
    };

    // The combination: its key and the keys that give its modifiers (Alt_L and Alt_R for Alt, say).
    void setChord(int key, const QSet<int>& modifierKeys);

    // The combination went down (its auto-repeat already told apart).
    QList<Step> combinationPressed();
    // A key went up (the hotkey's key included): through the held keyboard, or the hotkey's key
    // through the press's own grab. down: the keys down now.
    QList<Step> keyReleased(int key, const QSet<int>& down);
    // Any other change while the keyboard is held, and the state right after holdKeyboard.
    QList<Step> keysChanged(const QSet<int>& down);
    // Synthesized keys need the keyboard now.
    QList<Step> handBack();
    // The hotkey's key went up after the keyboard was handed back.
    QList<Step> rawKeyReleased(int key);
    // The server ended the grab on its own (its window went away): the keys go to whichever
    // window has the focus, and the release of the held key is not seen. The next press of the
    // combination reports it.
    void keyboardLost();
    // Forgets the press without reporting its release (the hotkey's use ends).
    QList<Step> abandon();

    // The key and the modifiers' keys.
    QSet<int> keys() const;
    bool holdsKeyboard() const { return m_holding; }
    // The key of a reported press until its release; 0 when none.
    int heldKey() const { return m_heldKey; }

private:
    bool chordDown(const QSet<int>& down) const;
    QList<Step> releaseIfChordUp(const QSet<int>& down);

    int m_key = 0;
    QSet<int> m_modifierKeys;
    int m_heldKey = 0;
    bool m_holding = false;
};

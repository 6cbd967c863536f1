#pragma once

#include <QList>
#include <QSet>

// What a global hotkey does with the keyboard from a press of its combination until every key of
// the combination is up. The press's own grab ends when the hotkey's key goes up; a modifier let go
// of after that would reach the focused window as a modifier pressed and released with nothing
// between, which toolkits take as a tap of it (an Alt tap gives a Qt window's menu bar the
// keyboard). So the keyboard is held from the press until the key and every key that gives one of
// the combination's modifiers are up, whichever goes up last. Synthesized keys, which would
// otherwise come back to the holder, take it away only while they are posted: it is taken back
// afterwards while keys of the combination are still down.
//
// Type-ahead: at the end of a dictation the keyboard can stay held once the combination is up, so
// that keys the user types while the dictated text is being put in place reach no window. They are
// kept, and typed into the focused window in their order when the type-ahead ends. What it cannot
// prevent: the keyboard is free while the kept keys are typed, so a key the user types in that
// very instant may land among them.
//
// Keys are X keycodes; the caller reads which keys are down from the server and carries the steps
// out in order.
class ChordGrab {
public:
    enum class Step {
        holdKeyboard,     // grab the whole keyboard, so that no key reaches the focused window
        releaseKeyboard,  // give it back
        watchRawRelease,  // watch for the hotkey's release wherever it goes, grab or no grab
        reportPress,
        reportRelease,
        startTypeAhead,   // the type-ahead began: its time limit runs from now
        replayTypedKeys,  // post takeTypedKeys() to the focused window
    };

    // One key event typed ahead.
    struct TypedKey {
        int key = 0;
        bool pressed = false;
        friend bool operator==(const TypedKey&, const TypedKey&) = default;
    };

    // The combination: its key and the keys that give its modifiers (Alt_L and Alt_R for Alt, say).
    void setChord(int key, const QSet<int>& modifierKeys);

    // The combination went down (its auto-repeat already told apart).
    QList<Step> combinationPressed();
    // A key went up (the hotkey's key included): through the held keyboard, or the hotkey's key
    // through the press's own grab. down: the keys of the combination down now.
    QList<Step> keyReleased(int key, const QSet<int>& down);
    // Any other key went down while the keyboard is held.
    QList<Step> otherKeyPressed(int key, const QSet<int>& down);
    // The state right after holdKeyboard (keys may have gone up before the grab was ours).
    QList<Step> keysChanged(const QSet<int>& down);
    // Synthesized keys need the keyboard now.
    QList<Step> handBack();
    // They have been posted: the keyboard is held again if it is still needed.
    QList<Step> takeBack(const QSet<int>& down);
    // The hotkey's key went up, as the raw events tell (they come whoever holds the keyboard).
    QList<Step> rawKeyReleased(int key);
    // The server ended the grab on its own (its window went away): the keyboard is held again, on
    // whichever window has the focus now, while it is still needed.
    QList<Step> keyboardLost(const QSet<int>& down);
    // The type-ahead begins once the keys of the combination held now are up, or at once when
    // none is.
    QList<Step> armTypeAhead(const QSet<int>& down);
    // Ends the type-ahead, armed or begun: the keyboard goes back and the typed keys are replayed.
    QList<Step> endTypeAhead(const QSet<int>& down);
    // Forgets the press without reporting its release (the hotkey's use ends); keys typed ahead
    // are still replayed.
    QList<Step> abandon();

    // The keys typed ahead, to be posted in this order: every key pressed is released again, and
    // a lone tap of one of the combination's modifiers (left of a press of the combination) is
    // left out, as it would give a menu bar the keyboard.
    QList<TypedKey> takeTypedKeys();

    // The key and the modifiers' keys.
    QSet<int> keys() const;
    bool holdsKeyboard() const { return m_holding; }
    bool isHandedBack() const { return m_handedBack; }
    bool isTypingAhead() const { return m_typeAhead; }
    // The key of a reported press until its release; 0 when none.
    int heldKey() const { return m_heldKey; }

private:
    bool chordDown(const QSet<int>& down) const;
    // The keyboard, not held now, is held again while the combination or a type-ahead needs it.
    QList<Step> holdAgainIfNeeded(const QSet<int>& down);
    // Once the combination is up: the keyboard goes back, or the armed type-ahead begins.
    QList<Step> settle(const QSet<int>& down);

    int m_key = 0;
    QSet<int> m_modifierKeys;
    int m_heldKey = 0;
    bool m_holding = false;
    bool m_handedBack = false;
    bool m_armed = false;
    bool m_typeAhead = false;
    QList<TypedKey> m_typed;
    QSet<int> m_typedDown;
};

#pragma once

#include <QObject>

// One system-wide key combination, grabbed for this process while it is registered.
// The combination is given as a macOS virtual key code (US ANSI positions, 49 is the space bar)
// and a Carbon modifier mask (command 256, shift 512, option 2048, control 4096); a backend
// translates both into its own desktop's terms. Main thread only; the signals are emitted on it.
class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    // What registerHotkey() answers: 0 on success, a negative status otherwise.
    enum RegistrationStatus : int {
        registered = 0,
        noDisplay = -1,   // no connection to the desktop
        noSuchKey = -2,   // the key code names no key of this keyboard
        taken = -3,       // another client holds the combination
        refused = -4,     // the desktop refused the grab for another reason
    };

    using QObject::QObject;
    ~GlobalHotkey() override = default;

    // Replaces any current registration with this combination. Bits of the mask other than the
    // four modifiers are ignored.
    virtual int registerHotkey(quint32 keyCode, quint32 modifiers) = 0;
    // Drops the registration, if any. A press already reported still gets its release.
    virtual void unregisterHotkey() = 0;
    // The longest a type-ahead holds the keyboard.
    static constexpr int typeAheadLimitMs = 5000;

    // From a press until every key of the combination is up the keyboard belongs to this process,
    // so that none of those keys reaches the focused window (a modifier released there alone
    // reads as a tap of it). Keys synthesized for that window would come back here, so this hands
    // the keyboard to it for the keys synthesized before the event loop next runs, and keeps
    // watching for the hotkey's release. False (and nothing changed) when the keyboard is not held
    // or the release could not be watched for without the grab.
    virtual bool releaseKeyboardGrab() = 0;
    // Lets go of a press whose release has not come: the keyboard is left as it was before the
    // press (its key repeats again) and no release is reported for it. For the end of the
    // hotkey's use, when nobody would be told of the release any more. Keys typed ahead are
    // typed into the focused window.
    virtual void abandonPress() = 0;

    // Type-ahead, for the end of a dictation that replaces the text it typed: once the keys of the
    // combination held now are up (at once, when none is), the keys the user types reach no window
    // until releaseTypeAhead(), for typeAheadLimitMs at most. They are kept, and then typed into
    // the focused window in their order, so that they follow the dictated text. Synthesized keys
    // still reach the window meanwhile (see releaseKeyboardGrab). A key typed in the instant the
    // kept ones are typed may land among them.
    virtual void armTypeAhead() = 0;
    // Ends the type-ahead, armed or begun, and types the keys kept.
    virtual void releaseTypeAhead() = 0;
    // Whether keys the user typed since the type-ahead was armed may have reached a window
    // already: its time limit ran out and keys were typed. Then nothing in front of the caret is
    // the dictation's own for sure. False again once the type-ahead is released.
    virtual bool typeAheadLeaked() const = 0;

signals:
    // Once per physical press of the registered combination (auto-repeat is folded away).
    void pressed();
    // Once per reported press, when its key goes up, whatever the modifiers are doing by then.
    void released();
};

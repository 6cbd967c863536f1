#pragma once

#include <QtGlobal>

// Posts synthesized key presses to the window that has the keyboard focus. Keys are virtual key
// codes of the classic desktop keyboard layout and modifiers its event flags; a backend translates
// both to its own keyboard.
class KeySynthesizer {
public:
    static constexpr quint16 keyV = 9;
    static constexpr quint16 keyDelete = 51; // the key left of the caret: erases backwards
    static constexpr quint16 keyInsert = 114; // Help, where PC keyboards have Insert
    static constexpr quint64 shiftFlag = 0x20000;
    static constexpr quint64 controlFlag = 0x40000;
    static constexpr quint64 optionFlag = 0x80000;
    static constexpr quint64 commandFlag = 0x100000;

    virtual ~KeySynthesizer();

    // Gets the keyboard ready for synthesized keys: modifiers the user still holds would turn them
    // into shortcuts, so this waits a short, bounded time for their release and then lets go of
    // those still down, in a way that the focused window does not take for a tap of them.
    virtual void prepareToType() = 0;
    // Posts a key-down and a key-up of the key with the modifiers held; false if it could not.
    virtual bool postKeyStroke(quint16 virtualKey, quint64 flags) = 0;
};

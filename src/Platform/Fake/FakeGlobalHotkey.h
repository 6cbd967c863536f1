#pragma once

#include "Platform/GlobalHotkey.h"

#include <QList>
#include <QPair>
#include <QSet>

#include <functional>
#include <utility>

// A global hotkey for tests: records what is registered, refuses chosen combinations, and
// lets the test press and release the registered key.
class FakeGlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    using Combination = QPair<quint32, quint32>;

    using GlobalHotkey::GlobalHotkey;

    int registerHotkey(quint32 keyCode, quint32 modifiers) override;
    void unregisterHotkey() override;
    bool releaseKeyboardGrab() override;
    void abandonPress() override;
    void armTypeAhead() override { ++m_typeAheadArms; m_typeAheadArmed = true; }
    void releaseTypeAhead() override
    {
        if (std::exchange(m_typeAheadArmed, false) && onTypeAheadReleased)
            onTypeAheadReleased();
    }
    bool typeAheadLeaked() const override { return m_typeAheadArmed && m_typeAheadLeaks; }

    // Registrations of these combinations fail with the status taken.
    void refuse(quint32 keyCode, quint32 modifiers) { m_refused.insert({keyCode, modifiers}); }
    void allow(quint32 keyCode, quint32 modifiers) { m_refused.remove({keyCode, modifiers}); }

    // Every registration attempt in order, refused ones included.
    const QList<Combination>& attempts() const { return m_attempts; }
    bool isRegistered() const { return m_registered; }
    Combination registeredCombination() const { return m_current; }
    int keyboardGrabReleases() const { return m_grabReleases; }
    bool isHeld() const { return m_held; }
    // Whether a type-ahead is armed or running now, and how often one was armed.
    bool isTypeAheadArmed() const { return m_typeAheadArmed; }
    int typeAheadArms() const { return m_typeAheadArms; }
    // The type-ahead's keys reach the window (its time runs out while the user types).
    void setTypeAheadLeaks(bool leaks) { m_typeAheadLeaks = leaks; }
    // Runs when an armed type-ahead is released, as the keys kept would then be typed.
    std::function<void()> onTypeAheadReleased;

    // Emits as the desktop would: a press only while registered, a release only after a press.
    void press();
    void release();

private:
    QSet<Combination> m_refused;
    QList<Combination> m_attempts;
    Combination m_current;
    bool m_registered = false;
    bool m_held = false;
    int m_grabReleases = 0;
    bool m_typeAheadArmed = false;
    bool m_typeAheadLeaks = false;
    int m_typeAheadArms = 0;
};

#pragma once

#include "Platform/GlobalHotkey.h"

#include <QList>
#include <QPair>
#include <QSet>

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

    // Registrations of these combinations fail with the status taken.
    void refuse(quint32 keyCode, quint32 modifiers) { m_refused.insert({keyCode, modifiers}); }
    void allow(quint32 keyCode, quint32 modifiers) { m_refused.remove({keyCode, modifiers}); }

    // Every registration attempt in order, refused ones included.
    const QList<Combination>& attempts() const { return m_attempts; }
    bool isRegistered() const { return m_registered; }
    Combination registeredCombination() const { return m_current; }
    int keyboardGrabReleases() const { return m_grabReleases; }
    bool isHeld() const { return m_held; }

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
};

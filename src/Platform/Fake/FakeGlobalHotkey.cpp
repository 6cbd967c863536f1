#include "FakeGlobalHotkey.h"

int FakeGlobalHotkey::registerHotkey(quint32 keyCode, quint32 modifiers)
{
    unregisterHotkey();
    const Combination combination{keyCode, modifiers};
    m_attempts.append(combination);
    if (m_refused.contains(combination))
        return taken;
    m_current = combination;
    m_registered = true;
    return registered;
}

void FakeGlobalHotkey::unregisterHotkey()
{
    m_registered = false;
}

bool FakeGlobalHotkey::releaseKeyboardGrab()
{
    if (!m_held)
        return false;
    ++m_grabReleases;
    return true;
}

void FakeGlobalHotkey::abandonPress()
{
    m_held = false;
}

void FakeGlobalHotkey::press()
{
    if (!m_registered || m_held)
        return;
    m_held = true;
    emit pressed();
}

void FakeGlobalHotkey::release()
{
    if (!m_held)
        return;
    m_held = false;
    emit released();
}

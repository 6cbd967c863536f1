#include "ChordGrab.h"

void ChordGrab::setChord(int key, const QSet<int>& modifierKeys)
{
    m_key = key;
    m_modifierKeys = modifierKeys;
}

QList<ChordGrab::Step> ChordGrab::combinationPressed()
{
    QList<Step> steps;
    // An earlier press whose release was not seen ends here, so that this one is reported.
    if (m_heldKey)
        steps << Step::reportRelease;
    if (!m_holding) {
        steps << Step::holdKeyboard;
        m_handedBack = false;
    }
    steps << Step::watchRawRelease << Step::reportPress;
    m_heldKey = m_key;
    m_holding = true;
    return steps;
}

QList<ChordGrab::Step> ChordGrab::keyReleased(int key, const QSet<int>& down)
{
    QList<Step> steps;
    if (m_heldKey && key == m_heldKey) {
        steps << Step::reportRelease;
        m_heldKey = 0;
    } else if (m_typeAhead && m_holding && m_typedDown.remove(key)) {
        m_typed << TypedKey{key, false};
    }
    return steps + settle(down);
}

QList<ChordGrab::Step> ChordGrab::otherKeyPressed(int key, const QSet<int>& down)
{
    if (m_typeAhead && m_holding) {
        m_typed << TypedKey{key, true};
        m_typedDown.insert(key);
    }
    return settle(down);
}

QList<ChordGrab::Step> ChordGrab::keysChanged(const QSet<int>& down)
{
    return settle(down);
}

QList<ChordGrab::Step> ChordGrab::handBack()
{
    if (!m_holding)
        return {};
    m_holding = false;
    m_handedBack = true;
    return {Step::releaseKeyboard};
}

QList<ChordGrab::Step> ChordGrab::takeBack(const QSet<int>& down)
{
    if (!m_handedBack || m_holding)
        return {};
    m_handedBack = false;
    return holdAgainIfNeeded(down);
}

QList<ChordGrab::Step> ChordGrab::rawKeyReleased(int key)
{
    if (!m_heldKey || key != m_heldKey)
        return {};
    m_heldKey = 0;
    return {Step::reportRelease};
}

QList<ChordGrab::Step> ChordGrab::keyboardLost(const QSet<int>& down)
{
    if (!m_holding)
        return {};
    m_holding = false;
    return holdAgainIfNeeded(down);
}

QList<ChordGrab::Step> ChordGrab::armTypeAhead(const QSet<int>& down)
{
    if (m_typeAhead || m_armed)
        return {};
    m_typed.clear();
    m_typedDown.clear();
    if ((m_holding || m_handedBack) && chordDown(down)) {
        m_armed = true;
        return {};
    }
    m_typeAhead = true;
    if (m_holding || m_handedBack)
        return {Step::startTypeAhead};
    m_holding = true;
    return {Step::holdKeyboard, Step::startTypeAhead};
}

QList<ChordGrab::Step> ChordGrab::endTypeAhead(const QSet<int>& down)
{
    m_armed = false;
    if (!m_typeAhead)
        return {};
    m_typeAhead = false;
    QList<Step> steps;
    if (m_holding) {
        // Keys of the combination pressed meanwhile keep it held, once the replay has been posted.
        m_holding = false;
        m_handedBack = chordDown(down);
        steps << Step::releaseKeyboard;
    }
    return steps << Step::replayTypedKeys;
}

QList<ChordGrab::Step> ChordGrab::abandon()
{
    QList<Step> steps;
    if (m_holding)
        steps << Step::releaseKeyboard;
    if (!m_typed.isEmpty() || !m_typedDown.isEmpty())
        steps << Step::replayTypedKeys;
    m_holding = false;
    m_handedBack = false;
    m_armed = false;
    m_typeAhead = false;
    m_heldKey = 0;
    return steps;
}

QList<ChordGrab::TypedKey> ChordGrab::takeTypedKeys()
{
    QList<TypedKey> keys;
    for (const TypedKey& typed : std::as_const(m_typed)) {
        const bool tapped = !typed.pressed && !keys.isEmpty() && keys.last() == TypedKey{typed.key, true}
            && m_modifierKeys.contains(typed.key);
        if (tapped)
            keys.removeLast();
        else
            keys << typed;
    }
    // Keys still down go up in the reverse order of their presses.
    for (auto it = m_typed.crbegin(); it != m_typed.crend(); ++it) {
        if (it->pressed && m_typedDown.remove(it->key))
            keys << TypedKey{it->key, false};
    }
    m_typed.clear();
    m_typedDown.clear();
    return keys;
}

QSet<int> ChordGrab::keys() const
{
    QSet<int> keys = m_modifierKeys;
    if (m_key)
        keys.insert(m_key);
    return keys;
}

bool ChordGrab::chordDown(const QSet<int>& down) const
{
    return down.contains(m_key) || down.intersects(m_modifierKeys);
}

QList<ChordGrab::Step> ChordGrab::holdAgainIfNeeded(const QSet<int>& down)
{
    if (!m_typeAhead && !m_armed && !chordDown(down))
        return {};
    m_holding = true;
    return {Step::holdKeyboard};
}

QList<ChordGrab::Step> ChordGrab::settle(const QSet<int>& down)
{
    if (!m_holding || chordDown(down) || m_typeAhead)
        return {};
    if (m_armed) {
        m_armed = false;
        m_typeAhead = true;
        return {Step::startTypeAhead};
    }
    m_holding = false;
    return {Step::releaseKeyboard};
}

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
    if (!m_holding)
        steps << Step::holdKeyboard;
    steps << Step::reportPress;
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
    }
    return steps + releaseIfChordUp(down);
}

QList<ChordGrab::Step> ChordGrab::keysChanged(const QSet<int>& down)
{
    return releaseIfChordUp(down);
}

QList<ChordGrab::Step> ChordGrab::handBack()
{
    if (!m_holding)
        return {};
    m_holding = false;
    // The release is watched for before the keyboard goes, so that it cannot slip between.
    if (m_heldKey)
        return {Step::watchRawRelease, Step::releaseKeyboard};
    return {Step::releaseKeyboard};
}

QList<ChordGrab::Step> ChordGrab::rawKeyReleased(int key)
{
    if (m_holding || !m_heldKey || key != m_heldKey)
        return {};
    m_heldKey = 0;
    return {Step::reportRelease};
}

void ChordGrab::keyboardLost()
{
    m_holding = false;
}

QList<ChordGrab::Step> ChordGrab::abandon()
{
    QList<Step> steps;
    if (m_holding)
        steps << Step::releaseKeyboard;
    m_holding = false;
    m_heldKey = 0;
    return steps;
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

QList<ChordGrab::Step> ChordGrab::releaseIfChordUp(const QSet<int>& down)
{
    if (!m_holding || chordDown(down))
        return {};
    m_holding = false;
    return {Step::releaseKeyboard};
}

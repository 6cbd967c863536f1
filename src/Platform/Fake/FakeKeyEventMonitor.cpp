#include "FakeKeyEventMonitor.h"

std::optional<KeyEventMonitor::Token> FakeKeyEventMonitor::addLocalMonitor(quint64 mask, Handler handler)
{
    if (m_refusesMonitors)
        return std::nullopt;
    const std::optional<Token> token = KeyEventMonitor::addLocalMonitor(mask, std::move(handler));
    m_tokens.append(*token);
    m_masks.append(mask);
    emit monitorCountChanged();
    return token;
}

void FakeKeyEventMonitor::removeMonitor(Token token)
{
    KeyEventMonitor::removeMonitor(token);
    const qsizetype index = m_tokens.indexOf(token);
    if (index < 0)
        return;
    m_tokens.removeAt(index);
    m_masks.removeAt(index);
    emit monitorCountChanged();
}

bool FakeKeyEventMonitor::keyDown(uint keyCode, uint modifierFlags)
{
    return dispatch({KeyboardEvent::keyDown, quint16(keyCode), quint32(modifierFlags)});
}

bool FakeKeyEventMonitor::flagsChanged(uint modifierFlags, uint keyCode)
{
    return dispatch({KeyboardEvent::flagsChanged, quint16(keyCode), quint32(modifierFlags)});
}

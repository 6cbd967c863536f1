#include "KeyEventMonitor.h"

#include <algorithm>

std::optional<KeyEventMonitor::Token> KeyEventMonitor::addLocalMonitor(quint64 mask, Handler handler)
{
    const Token token = m_nextToken++;
    m_monitors.append({token, mask, std::move(handler)});
    if (m_monitors.size() == 1)
        monitoringChanged(true);
    return token;
}

void KeyEventMonitor::removeMonitor(Token token)
{
    const auto removed = m_monitors.removeIf([token](const Monitor& monitor) { return monitor.token == token; });
    if (removed > 0 && m_monitors.isEmpty())
        monitoringChanged(false);
}

bool KeyEventMonitor::dispatch(const KeyboardEvent& event)
{
    const quint64 bit = quint64(1) << event.type;
    // A handler may add or remove monitors; each runs only while it is still installed.
    const QList<Monitor> monitors = m_monitors;
    for (const Monitor& monitor : monitors) {
        if (!(monitor.mask & bit))
            continue;
        const bool installed = std::any_of(m_monitors.cbegin(), m_monitors.cend(),
            [&](const Monitor& current) { return current.token == monitor.token; });
        if (installed && !monitor.handler(event))
            return false;
    }
    return true;
}

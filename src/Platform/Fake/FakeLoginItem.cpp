#include "FakeLoginItem.h"

std::optional<QString> FakeLoginItem::registerApp()
{
    m_calls.append(QStringLiteral("register"));
    if (!m_error)
        m_registered = true;
    return m_error;
}

std::optional<QString> FakeLoginItem::unregisterApp()
{
    m_calls.append(QStringLiteral("unregister"));
    if (!m_error)
        m_registered = false;
    return m_error;
}

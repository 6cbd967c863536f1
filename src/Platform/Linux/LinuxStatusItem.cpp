#include "LinuxStatusItem.h"

#include <QSystemTrayIcon>

LinuxStatusItem::LinuxStatusItem(QObject* parent)
    : StatusItem(parent)
    , m_trayIcon(new QSystemTrayIcon(this))
{
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Unknown)
            emit activated();
    });
}

void LinuxStatusItem::setIcon(const QIcon& icon)
{
    m_trayIcon->setIcon(icon);
}

void LinuxStatusItem::setToolTip(const QString& text)
{
    m_trayIcon->setToolTip(text);
}

void LinuxStatusItem::show()
{
    m_trayIcon->show();
}

std::optional<QRect> LinuxStatusItem::geometry() const
{
    const QRect rect = m_trayIcon->geometry();
    if (rect.isEmpty())
        return std::nullopt;
    return rect;
}

#pragma once

#include "Platform/UserNotifier.h"

#include <QList>
#include <QPair>

// A notifier for tests: remembers each notification as (title, informative text).
class FakeUserNotifier : public UserNotifier {
public:
    void deliver(const QString& title, const QString& informativeText) override
    {
        m_delivered.append({title, informativeText});
    }

    const QList<QPair<QString, QString>>& delivered() const { return m_delivered; }

private:
    QList<QPair<QString, QString>> m_delivered;
};

#pragma once

#include "Platform/UserDefaults.h"

#include <QHash>
#include <QStringList>

// An in-memory user-defaults store for tests. Counts writes per key.
class MemoryUserDefaults : public UserDefaults {
public:
    QVariant object(const QString& key) const override { return m_values.value(key); }
    void setObject(const QString& key, const QVariant& value) override
    {
        m_values.insert(key, value);
        ++m_writes[key];
    }

    void keepAside(const QString& key) override { m_keptAside.append(key); }

    int writeCount(const QString& key) const { return m_writes.value(key); }
    void clearWriteCounts() { m_writes.clear(); }
    const QHash<QString, QVariant>& values() const { return m_values; }
    // The keys keepAside() was asked for, in order.
    const QStringList& keptAside() const { return m_keptAside; }

private:
    QHash<QString, QVariant> m_values;
    QHash<QString, int> m_writes;
    QStringList m_keptAside;
};

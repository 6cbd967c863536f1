#pragma once

#include "Platform/UserDefaults.h"

#include <QHash>

// An in-memory user-defaults store for tests. Counts writes per key.
class MemoryUserDefaults : public UserDefaults {
public:
    QVariant object(const QString& key) const override { return m_values.value(key); }
    void setObject(const QString& key, const QVariant& value) override
    {
        m_values.insert(key, value);
        ++m_writes[key];
    }

    int writeCount(const QString& key) const { return m_writes.value(key); }
    void clearWriteCounts() { m_writes.clear(); }
    const QHash<QString, QVariant>& values() const { return m_values; }

private:
    QHash<QString, QVariant> m_values;
    QHash<QString, int> m_writes;
};

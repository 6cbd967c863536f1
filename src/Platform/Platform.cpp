#include "Platform.h"

#include "Linux/LinuxProcessInfo.h"
#include "UserDefaults.h"

#include <QHash>

namespace {
// Stand-in until the persistent store lands.
class VolatileUserDefaults : public UserDefaults {
public:
    QVariant object(const QString& key) const override { return m_values.value(key); }
    void setObject(const QString& key, const QVariant& value) override { m_values.insert(key, value); }

private:
    QHash<QString, QVariant> m_values;
};
} // namespace

UserDefaults* createStandardUserDefaults()
{
    return new VolatileUserDefaults;
}

ProcessInfo* createProcessInfo()
{
    return new LinuxProcessInfo;
}

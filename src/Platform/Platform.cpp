#include "Platform.h"

#include "GlobalHotkey.h"
#include "Linux/X11GlobalHotkey.h"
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

std::unique_ptr<GlobalHotkey> createGlobalHotkey()
{
    return std::make_unique<X11GlobalHotkey>();
}

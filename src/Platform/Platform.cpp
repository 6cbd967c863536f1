#include "Platform.h"

#include "UserDefaults.h"

#include "Linux/AtspiAccessibility.h"
#include "Linux/ClipboardPasteboard.h"
#include "Linux/XTestKeySynthesizer.h"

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

std::unique_ptr<Accessibility> createAccessibility()
{
    return std::make_unique<AtspiAccessibility>();
}

std::unique_ptr<KeySynthesizer> createKeySynthesizer()
{
    return std::make_unique<XTestKeySynthesizer>();
}

std::unique_ptr<Pasteboard> createPasteboard()
{
    return std::make_unique<ClipboardPasteboard>();
}

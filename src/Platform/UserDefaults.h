#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The user-defaults store: a persistent key-value store whose values keep their types.
// Values are strings, bools, 64-bit integers, arrays (QVariantList), dictionaries
// (QVariantMap of strings) and data (QByteArray). Every write takes effect at once.
// Used on the main thread only.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored value with its type, or an invalid QVariant when the key is absent.
    virtual QVariant object(const QString& key) const = 0;
    virtual void setObject(const QString& key, const QVariant& value) = 0;

    void setBool(const QString& key, bool value) { setObject(key, value); }
    void setInteger(const QString& key, qint64 value) { setObject(key, value); }

    std::optional<QString> string(const QString& key) const;
    // Only meaningful after object() found the key.
    bool boolValue(const QString& key) const;
    // The array whole, whatever its elements are; checking them is the caller's task.
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    // 0 when the key is absent or holds no number.
    qint64 integer(const QString& key) const;

    // Told why a write did not reach the disk. A store reports the first such failure of a run;
    // it keeps holding every value, and its next write that succeeds saves them all.
    using SaveFailureHandler = std::function<void(const QString& reason)>;
    // A failure reported before a handler is set is handed to the handler at once.
    void setSaveFailureHandler(SaveFailureHandler handler);

    // Asks the store to keep what the key holds now, as it stands, somewhere outside the store
    // before a later write replaces it: for a stored value its reader could not take whole.
    // A store without a file of its own has nothing to keep.
    virtual void keepAside(const QString& key) { Q_UNUSED(key) }

    // The process-wide store the app uses, created on first use unless one was installed.
    static UserDefaults& standard();
    // Installs the store that standard() returns (tests install a fake); not owned. A store that
    // standard() made itself is deleted when another takes its place.
    static void setStandard(UserDefaults* defaults);

protected:
    void reportSaveFailure(const QString& reason);

private:
    SaveFailureHandler m_saveFailureHandler;
    std::optional<QString> m_unreportedSaveFailure;
};

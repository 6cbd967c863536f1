#include "UserDefaults.h"

#include <QMetaType>

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool UserDefaults::boolValue(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toBool();
    default:
        return false;
    }
}

std::optional<QVariantList> UserDefaults::array(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

qint64 UserDefaults::integer(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toLongLong();
    default:
        return 0;
    }
}

void UserDefaults::setSaveFailureHandler(SaveFailureHandler handler)
{
    m_saveFailureHandler = std::move(handler);
    if (m_saveFailureHandler && m_unreportedSaveFailure) {
        const QString reason = *m_unreportedSaveFailure;
        m_unreportedSaveFailure.reset();
        m_saveFailureHandler(reason);
    }
}

void UserDefaults::reportSaveFailure(const QString& reason)
{
    if (m_saveFailureHandler)
        m_saveFailureHandler(reason);
    else
        m_unreportedSaveFailure = reason;
}

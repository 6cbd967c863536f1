#include "JsonFileUserDefaults.h"

#include "Support/JsonSalvage.h"
#include "Support/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace {

const QString stringTag = QStringLiteral("string");
const QString boolTag = QStringLiteral("bool");
const QString integerTag = QStringLiteral("integer");
const QString doubleTag = QStringLiteral("double");
const QString dataTag = QStringLiteral("data");
const QString arrayTag = QStringLiteral("array");
const QString dictionaryTag = QStringLiteral("dictionary");

// The tagged JSON form of a value, or none for a type the store does not keep.
std::optional<QJsonObject> encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return QJsonObject{{stringTag, value.toString()}};
    case QMetaType::Bool:
        return QJsonObject{{boolTag, value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QJsonObject{{integerTag, value.toLongLong()}};
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool fits = false;
        const qint64 number = value.toLongLong(&fits);
        if (!fits || value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QJsonObject{{integerTag, number}};
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonObject{{doubleTag, value.toDouble()}};
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray elements;
        for (const QVariant& element : value.toList()) {
            const auto encoded = encode(element);
            if (!encoded)
                return std::nullopt;
            elements.append(*encoded);
        }
        return QJsonObject{{arrayTag, elements}};
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto encoded = encode(it.value());
            if (!encoded)
                return std::nullopt;
            members.insert(it.key(), *encoded);
        }
        return QJsonObject{{dictionaryTag, members}};
    }
    default:
        return std::nullopt;
    }
}

// The value a tagged JSON object holds, or an invalid QVariant when it is malformed.
QVariant decode(const QJsonValue& json)
{
    if (!json.isObject() || json.toObject().size() != 1)
        return {};
    const QJsonObject object = json.toObject();
    const QString tag = object.begin().key();
    const QJsonValue content = object.begin().value();

    if (tag == stringTag && content.isString())
        return content.toString();
    if (tag == boolTag && content.isBool())
        return content.toBool();
    if (tag == integerTag && content.isDouble()) {
        // Integers beyond 2^53 keep their digits: Qt's JSON holds them as 64-bit integers.
        const qint64 number = content.toInteger(std::numeric_limits<qint64>::min());
        if (number == std::numeric_limits<qint64>::min() && content.toDouble() != double(number))
            return {};
        return QVariant::fromValue(number);
    }
    if (tag == doubleTag && content.isDouble())
        return content.toDouble();
    if (tag == dataTag && content.isString()) {
        auto result = QByteArray::fromBase64Encoding(content.toString().toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return {};
        return *result;
    }
    if (tag == arrayTag && content.isArray()) {
        QVariantList elements;
        for (const QJsonValue& element : content.toArray()) {
            QVariant decoded = decode(element);
            if (!decoded.isValid())
                return {};
            elements.append(decoded);
        }
        return elements;
    }
    if (tag == dictionaryTag && content.isObject()) {
        QVariantMap members;
        const QJsonObject jsonMembers = content.toObject();
        for (auto it = jsonMembers.begin(); it != jsonMembers.end(); ++it) {
            QVariant decoded = decode(it.value());
            if (!decoded.isValid())
                return {};
            members.insert(it.key(), decoded);
        }
        return members;
    }
    return {};
}

} // namespace

JsonFileUserDefaults::JsonFileUserDefaults(const QString& filePath)
    : m_filePath(filePath)
{
    load();
}

QString JsonFileUserDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Parlova/settings.json");
}

QVariant JsonFileUserDefaults::object(const QString& key) const
{
    return m_values.value(key);
}

void JsonFileUserDefaults::setObject(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        m_values.remove(key);
    } else if (const auto encoded = encode(value)) {
        // Keep the value as it reads back after a restart (a QStringList as a list of strings).
        m_values.insert(key, decode(*encoded));
    } else {
        qWarning("User defaults: a value of type %s cannot be stored under \"%s\"", value.typeName(),
                 qPrintable(key));
        return;
    }
    if (!save())
        qWarning("User defaults: could not write %s", qPrintable(m_filePath));
}

void JsonFileUserDefaults::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject root = document.object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            QVariant value = decode(it.value());
            if (value.isValid())
                m_values.insert(it.key(), value);
        }
        const QByteArray content = document.toJson(QJsonDocument::Indented);
        if (content == contents())
            m_onDisk = content;
        return;
    }
    // An empty file holds nothing to lose.
    if (bytes.trimmed().isEmpty())
        return;
    // Cut short, partly overwritten or not ours: take every setting that is still whole, and keep
    // the file itself before anything replaces it.
    m_unreadable = true;
    // Each setting of the file as save() writes it starts on a line of its own, indented by four.
    for (const auto& [key, json] : JsonSalvage::objectMembers(bytes, QByteArrayLiteral("\n    \""))) {
        QVariant value = decode(json);
        if (value.isValid())
            m_values.insert(key, value);
    }
    m_recoveredCount = m_values.size();
}

bool JsonFileUserDefaults::keepUnreadableFile()
{
    const QFileInfo info(m_filePath);
    // Gone meanwhile: nothing left to keep.
    if (!info.exists()) {
        m_unreadable = false;
        return true;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    QString kept;
    for (int attempt = 1;; ++attempt) {
        kept = info.dir().filePath(info.completeBaseName() + QStringLiteral(".unreadable-") + stamp
                                   + (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString())
                                   + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
        if (!QFileInfo::exists(kept))
            break;
    }
    // A copy leaves the file in place should the new one not get written; a file this process may
    // not read can still be moved aside.
    if (!QFile::copy(m_filePath, kept) && !QFile::rename(m_filePath, kept)) {
        if (!m_reportedUnkept) {
            logLine(QStringLiteral("[UserDefaults] Could not read %1 or keep a copy of it; settings are not saved")
                        .arg(m_filePath));
            m_reportedUnkept = true;
        }
        return false;
    }
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    logLine(QStringLiteral("[UserDefaults] Could not read %1; kept it as %2 (settings recovered: %3)")
                .arg(m_filePath, kept)
                .arg(m_recoveredCount));
    m_unreadable = false;
    return true;
}

QByteArray JsonFileUserDefaults::contents() const
{
    QJsonObject root;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        root.insert(it.key(), *encode(it.value()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool JsonFileUserDefaults::save()
{
    const QByteArray content = contents();
    // Storing a value the file already holds (as loading does for every stored setting) leaves
    // the file as it is: each replacement waits for the disk.
    if (!m_onDisk.isNull() && content == m_onDisk && QFileInfo::exists(m_filePath))
        return true;

    if (m_unreadable && !keepUnreadableFile())
        return false;
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return false;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The store holds the user's transcripts: readable by the user alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(content);
    if (!file.commit())
        return false;
    m_onDisk = content;
    return true;
}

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
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Base64 text with damaged characters. Each character that is not base64 stands in for the six
// bits it replaced, so everything after it keeps its place and only the bytes around it are lost.
QByteArray decodeDamagedBase64(const QByteArray& text)
{
    QByteArray repaired = text;
    qsizetype end = repaired.size();
    while (end > 0 && repaired.at(end - 1) == '=')
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        if (!isBase64Character(repaired.at(i)))
            repaired[i] = 'A';
    }
    if (auto result = QByteArray::fromBase64Encoding(repaired, QByteArray::AbortOnBase64DecodingErrors))
        return *result;
    // The padding itself was hit: what is left of the text, read as it comes.
    return QByteArray::fromBase64(text);
}

// The value a tagged JSON object holds, or an invalid QVariant when it is malformed. Data whose
// text is not whole base64 gives what can still be read of it, and sets `damaged`.
QVariant decode(const QJsonValue& json, bool* damaged)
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
        const QByteArray text = content.toString().toLatin1();
        if (auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors))
            return *result;
        *damaged = true;
        return decodeDamagedBase64(text);
    }
    if (tag == arrayTag && content.isArray()) {
        QVariantList elements;
        for (const QJsonValue& element : content.toArray()) {
            QVariant decoded = decode(element, damaged);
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
            QVariant decoded = decode(it.value(), damaged);
            if (!decoded.isValid())
                return {};
            members.insert(it.key(), decoded);
        }
        return members;
    }
    return {};
}

// A member of the file: its tagged value, or a plain string, Boolean or number as written by
// hand, which reads as that type; an invalid QVariant for anything else.
QVariant decodeMember(const QJsonValue& json, bool* damaged)
{
    if (json.isString())
        return json.toString();
    if (json.isBool())
        return json.toBool();
    if (json.isDouble()) {
        const double number = json.toDouble();
        const qint64 integer = json.toInteger(std::numeric_limits<qint64>::min());
        if (integer != std::numeric_limits<qint64>::min() || number == double(integer))
            return QVariant::fromValue(integer);
        return number;
    }
    return decode(json, damaged);
}

// A damaged byte in a data value's text can make the whole file unreadable as JSON (a byte that
// is not UTF-8, a control character, a quote) or shift the text (a backslash). As save() writes it, the text ends at the quote that
// ends its line; each byte before that which base64 has no use for becomes a character that is
// not base64 either, which the data's own decoding then takes as one damaged character.
QByteArray maskDamagedDataText(QByteArray bytes)
{
    static const QByteArray opening = "\"data\": \"";
    for (qsizetype at = bytes.indexOf(opening); at >= 0; at = bytes.indexOf(opening, at)) {
        at += opening.size();
        qsizetype end = bytes.indexOf("\"\n", at);
        if (end < 0)
            end = bytes.indexOf('"', at);
        if (end < 0)
            end = bytes.size();
        for (; at < end; ++at) {
            if (!isBase64Character(bytes.at(at)) && bytes.at(at) != '=')
                bytes[at] = '?';
        }
    }
    return bytes;
}

// Whether any running process holds the file open. Processes of other users are not visible, and
// cannot write into the user's own private folder either.
bool isOpenInAnyProcess(const struct stat& file)
{
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return true;
    bool open = false;
    while (!open) {
        const dirent* process = ::readdir(processes);
        if (!process)
            break;
        const QByteArray pid(process->d_name);
        if (pid.isEmpty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const QByteArray folder = "/proc/" + pid + "/fd";
        DIR* descriptors = ::opendir(folder.constData());
        if (!descriptors)
            continue;
        while (const dirent* descriptor = ::readdir(descriptors)) {
            struct stat target {};
            const QByteArray link = folder + '/' + descriptor->d_name;
            if (descriptor->d_name[0] != '.' && ::stat(link.constData(), &target) == 0
                && target.st_dev == file.st_dev && target.st_ino == file.st_ino) {
                open = true;
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return open;
}

} // namespace

JsonFileUserDefaults::JsonFileUserDefaults(const QString& filePath)
    : m_filePath(filePath)
{
    removeLeftoverCopies();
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
    const auto encoded = value.isValid() ? encode(value) : std::nullopt;
    if (value.isValid() && !encoded) {
        qWarning("User defaults: a value of type %s cannot be stored under \"%s\"", value.typeName(),
                 qPrintable(key));
        return;
    }
    // What the file holds under the key and the store could not read goes with the file's copy.
    if (m_uninterpreted.contains(key)) {
        m_uninterpreted.remove(key);
        keepAside(key);
    }
    if (!value.isValid()) {
        m_values.remove(key);
    } else {
        // Keep the value as it reads back after a restart (a QStringList as a list of strings).
        bool damaged = false;
        m_values.insert(key, decode(*encoded, &damaged));
    }
    QString reason;
    if (!save(&reason))
        reportFailedSave(reason);
}

void JsonFileUserDefaults::keepAside(const QString& key)
{
    if (!m_keptKeys.contains(key) && !m_unreadKeys.contains(key))
        m_unreadKeys.append(key);
}

void JsonFileUserDefaults::reportFailedSave(const QString& reason)
{
    if (m_reportedFailedSave)
        return;
    m_reportedFailedSave = true;
    logLine(QStringLiteral("[UserDefaults] Could not write %1: %2").arg(m_filePath, reason));
    reportSaveFailure(reason);
}

void JsonFileUserDefaults::removeLeftoverCopies()
{
    // The save file writes a copy beside the file as "<name>.XXXXXX" and renames it into place;
    // a process killed in between leaves the copy behind.
    const QFileInfo info(m_filePath);
    const QRegularExpression copyName(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    const QDir folder = info.dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!copyName.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat file {};
        if (::lstat(path.constData(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid()
            || isOpenInAnyProcess(file))
            continue;
        ::unlink(path.constData());
    }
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
    // A data value's damaged byte costs what that value holds around it, not the whole file. In
    // a file that is whole, this changes nothing.
    const QByteArray bytes = maskDamagedDataText(file.readAll());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject root = document.object();
        for (auto it = root.begin(); it != root.end(); ++it)
            take(it.key(), it.value());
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
    for (const auto& [key, json] : JsonSalvage::objectMembers(bytes, QByteArrayLiteral("\n    \"")))
        take(key, json);
    m_recoveredCount = m_values.size();
}

void JsonFileUserDefaults::take(const QString& key, const QJsonValue& json)
{
    bool damaged = false;
    QVariant value = decodeMember(json, &damaged);
    if (!value.isValid()) {
        // Never dropped: written back as it stands until the app stores a value of its own.
        m_uninterpreted.insert(key, json);
        return;
    }
    m_values.insert(key, value);
    if (damaged)
        keepAside(key);
}

bool JsonFileUserDefaults::keepUnreadableFile(QString* reason)
{
    const QFileInfo info(m_filePath);
    // Gone meanwhile: nothing left to keep.
    if (!info.exists()) {
        m_unreadable = false;
        m_keptKeys += m_unreadKeys;
        m_unreadKeys.clear();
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
    // not read can still be moved aside. A file that could not be copied for lack of space stays
    // where it is.
    QFile original(m_filePath);
    if (!original.copy(kept)) {
        *reason = original.errorString();
        if (info.isReadable() || !QFile::rename(m_filePath, kept))
            return false;
    }
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (m_unreadable) {
        logLine(QStringLiteral("[UserDefaults] Could not read %1; kept it as %2 (settings recovered: %3)")
                    .arg(m_filePath, kept)
                    .arg(m_recoveredCount));
    } else {
        logLine(QStringLiteral("[UserDefaults] Could not read %1 in %2; kept the file as %3")
                    .arg(m_unreadKeys.join(QStringLiteral(", ")), m_filePath, kept));
    }
    m_unreadable = false;
    m_keptKeys += m_unreadKeys;
    m_unreadKeys.clear();
    return true;
}

QByteArray JsonFileUserDefaults::contents() const
{
    QJsonObject root = m_uninterpreted;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        root.insert(it.key(), *encode(it.value()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool JsonFileUserDefaults::save(QString* reason)
{
    const QByteArray content = contents();
    // Storing a value the file already holds (as loading does for every stored setting) leaves
    // the file as it is: each replacement waits for the disk.
    if (!m_onDisk.isNull() && content == m_onDisk && QFileInfo::exists(m_filePath))
        return true;

    if ((m_unreadable || !m_unreadKeys.isEmpty()) && !keepUnreadableFile(reason)) {
        *reason = QStringLiteral("the damaged settings file cannot be kept aside (%1)").arg(*reason);
        return false;
    }
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("the folder %1 cannot be made").arg(folder);
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    // The store holds the user's transcripts: readable by the user alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // commit() renames the new file into place even when its own last flush failed (a full disk):
    // every byte must be written before it is called, else the old file stays as it is.
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Some filesystems find out only here that the bytes have no room; commit() would not look.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    m_onDisk = content;
    return true;
}

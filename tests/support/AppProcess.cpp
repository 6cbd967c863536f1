#include "AppProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <csignal>

namespace {

// The settings store's tagged form of a value.
QJsonObject tagged(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{QStringLiteral("bool"), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::LongLong:
        return {{QStringLiteral("integer"), value.toLongLong()}};
    case QMetaType::QStringList: {
        QJsonArray elements;
        for (const QString& element : value.toStringList())
            elements.append(QJsonObject{{QStringLiteral("string"), element}});
        return {{QStringLiteral("array"), elements}};
    }
    default:
        return {{QStringLiteral("string"), value.toString()}};
    }
}

} // namespace

AppProcess::AppProcess()
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
}

AppProcess::~AppProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void AppProcess::setSetting(const QString& key, const QVariant& value)
{
    m_settings.insert(key, tagged(value));
}

void AppProcess::setEnvironment(const QString& name, const QString& value)
{
    m_environment.insert(name, value);
}

bool AppProcess::addModel(const QString& source, const QString& fileName)
{
    const QString models = m_home.filePath(QStringLiteral(".local/share/Parlova/Models"));
    return QDir().mkpath(models) && QFile::copy(source, models + QLatin1Char('/') + fileName);
}

QString AppProcess::settingsFile() const
{
    return m_home.filePath(QStringLiteral(".config/Parlova/settings.json"));
}

QStringList AppProcess::storedHistory() const
{
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject entry =
        QJsonDocument::fromJson(file.readAll()).object().value("parlova.transcriptionHistory").toObject();
    const QByteArray json = QByteArray::fromBase64(entry.value("data").toString().toLatin1());
    QStringList texts;
    for (const QJsonValue& item : QJsonDocument::fromJson(json).array())
        texts << item.toObject().value("text").toString();
    return texts;
}

bool AppProcess::start(const QString& program)
{
    QFile settings(settingsFile());
    if (!QDir().mkpath(QFileInfo(settings).path()) || !settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(QJsonDocument(m_settings).toJson());
    settings.close();
    return launch(program);
}

bool AppProcess::startAgain(const QString& program)
{
    if (isRunning())
        return false;
    return launch(program);
}

bool AppProcess::launch(const QString& program)
{
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    m_process.setProcessEnvironment(environment);
    m_process.start(program, {});
    return m_process.waitForStarted();
}

bool AppProcess::terminate(int timeoutMs)
{
    if (!isRunning())
        return false;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    return waitForCleanExit(timeoutMs);
}

bool AppProcess::waitForCleanExit(int timeoutMs)
{
    if (!m_process.waitForFinished(timeoutMs))
        return false;
    readLines();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString AppProcess::ending()
{
    QString how;
    if (isRunning())
        how = QStringLiteral("still running");
    else if (m_process.exitStatus() == QProcess::CrashExit)
        how = QStringLiteral("crashed");
    else
        how = QStringLiteral("exited with code %1").arg(m_process.exitCode());
    return how + QStringLiteral("; standard error: ") + errors();
}

QStringList AppProcess::lines()
{
    readLines();
    return m_lines;
}

qsizetype AppProcess::waitForLine(const QRegularExpression& pattern, qsizetype from, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readLines();
        for (qsizetype i = from; i < m_lines.size(); ++i) {
            if (pattern.match(m_lines.at(i)).hasMatch())
                return i;
        }
        if (deadline.hasExpired() || !isRunning())
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

qsizetype AppProcess::waitForLine(const QString& prefix, qsizetype from, int timeoutMs)
{
    return waitForLine(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)), from, timeoutMs);
}

QStringList AppProcess::linesStartingWith(const QString& prefix, qsizetype from)
{
    readLines();
    QStringList found;
    for (qsizetype i = from; i < m_lines.size(); ++i) {
        if (m_lines.at(i).startsWith(prefix))
            found.append(m_lines.at(i));
    }
    return found;
}

void AppProcess::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    const qint64 now = QDeadlineTimer::current().deadlineNSecs();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_arrivalNs.append(now);
        m_pending.remove(0, end + 1);
    }
}

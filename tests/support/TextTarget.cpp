#include "TextTarget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace {
const QString targetsDir = QStringLiteral(PARLOVA_TEXT_TARGETS_DIR);

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QString initialText(const QStringList& arguments)
{
    const qsizetype index = arguments.indexOf("--text");
    return index >= 0 && index + 1 < arguments.size() ? arguments.at(index + 1) : QString();
}
} // namespace

TextTarget::TextTarget(Toolkit toolkit, const QStringList& arguments)
    : m_toolkit(toolkit)
    , m_text(initialText(arguments))
    , m_history{m_text}
{
    if (toolkit == Toolkit::qt) {
        m_process.setProgram(targetsDir + "/qt_text_target");
        m_process.setArguments(arguments);
    } else {
        m_process.setProgram("/usr/bin/python3");
        m_process.setArguments(QStringList{targetsDir + "/gtk_text_target.py"} + arguments);
    }
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
}

TextTarget::~TextTarget()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void TextTarget::setEnvironmentVariable(const QString& name, const QString& value)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
}

void TextTarget::keepOffTheAccessibilityBus()
{
    if (m_toolkit == Toolkit::gtk) {
        setEnvironmentVariable("NO_AT_BRIDGE", "1");
    } else {
        setEnvironmentVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "0");
        setEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
}

bool TextTarget::start(int timeoutMs)
{
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    return spinUntil([this] { return !m_windowId.isEmpty() || m_process.state() == QProcess::NotRunning; },
               timeoutMs)
        && !m_windowId.isEmpty() && focus();
}

bool TextTarget::focus()
{
    QProcess xdotool;
    xdotool.start("xdotool", {"windowfocus", "--sync", m_windowId});
    // Asynchronous waiting keeps this process's own windows and clipboard served meanwhile.
    if (!spinUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 10000))
        return false;
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QString TextTarget::text()
{
    QCoreApplication::processEvents();
    readLines();
    return m_text;
}

bool TextTarget::waitForText(const QString& expected, int timeoutMs)
{
    return spinUntil([&] { return text() == expected; }, timeoutMs);
}

QStringList TextTarget::history()
{
    text();
    return m_history;
}

QStringList TextTarget::otherReports()
{
    text();
    return m_otherReports;
}

void TextTarget::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.startsWith("ready "))
            m_windowId = QString::fromUtf8(line.mid(6));
        else if (line.startsWith("text ")) {
            m_text = QJsonDocument::fromJson("[" + line.mid(5) + "]").array().at(0).toString();
            m_history.append(m_text);
            m_textArrivalNs = QDeadlineTimer::current().deadlineNSecs();
        } else {
            m_otherReports.append(QString::fromUtf8(line));
        }
    }
}

#include "DesktopTools.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool runToEnd(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.start(program, arguments);
    QDeadlineTimer deadline(20000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QList<QStringList> notificationHistory()
{
    runToEnd(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
    QByteArray json;
    runToEnd(QStringLiteral("dunstctl"), {QStringLiteral("history")}, &json);
    QList<QStringList> entries;
    const QJsonArray data = QJsonDocument::fromJson(json).object().value("data").toArray().at(0).toArray();
    for (const QJsonValue& entry : data) {
        const QJsonObject fields = entry.toObject();
        const auto text = [&](const char* key) { return fields.value(key).toObject().value("data").toString(); };
        entries.append({text("appname"), text("summary"), text("body")});
    }
    return entries;
}

QStringList visibleWindows(qint64 pid, const QString& name)
{
    return run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                           "^" + QRegularExpression::escape(name) + "$"})
        .split('\n', Qt::SkipEmptyParts);
}

std::optional<QRect> windowGeometry(const QString& window)
{
    QHash<QString, int> values;
    for (const QString& line : run("xdotool", {"getwindowgeometry", "--shell", window}).split('\n', Qt::SkipEmptyParts)) {
        const auto parts = line.split('=');
        if (parts.size() == 2)
            values.insert(parts[0], parts[1].toInt());
    }
    if (!values.contains("WIDTH"))
        return std::nullopt;
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

std::optional<QRect> findWindow(qint64 pid, const QString& name, const std::function<bool(QRect)>& test)
{
    for (const QString& window : visibleWindows(pid, name)) {
        const auto rect = windowGeometry(window);
        if (rect && test(*rect))
            return rect;
    }
    return std::nullopt;
}

std::optional<QRect> waitForWindow(qint64 pid, const QString& name, const std::function<bool(QRect)>& test,
                                   int timeoutMs)
{
    std::optional<QRect> found;
    (void)QTest::qWaitFor([&] { return (found = findWindow(pid, name, test)).has_value(); }, timeoutMs);
    return found;
}

void click(QPoint point)
{
    run("xdotool", {"mousemove", "0", "400"});
    run("xdotool", {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

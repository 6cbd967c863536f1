#include "ProcessActivity.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <unistd.h>

namespace {

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

ProcessActivity ProcessActivity::sample(qint64 pid)
{
    ProcessActivity activity;
    const QString base = QStringLiteral("/proc/%1").arg(pid);

    // The fields after the command name, which is in parentheses and may hold blanks.
    const QByteArray stat = readProcFile(base + "/stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() > 12)
        activity.m_cpuTicks = fields.at(11).toLongLong() + fields.at(12).toLongLong(); // utime, stime

    const QStringList threads = QDir(base + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tid : threads) {
        QString name;
        qint64 switches = 0;
        for (const QByteArray& line : readProcFile(base + "/task/" + tid + "/status").split('\n')) {
            if (line.startsWith("Name:"))
                name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        if (!name.isEmpty())
            activity.m_switches.insert(QStringLiteral("%1 (%2)").arg(name, tid), switches);
    }
    return activity;
}

qint64 ProcessActivity::totalSwitches() const
{
    qint64 total = 0;
    for (qint64 count : m_switches)
        total += count;
    return total;
}

ProcessActivity ProcessActivity::since(const ProcessActivity& earlier) const
{
    ProcessActivity difference;
    difference.m_cpuTicks = m_cpuTicks - earlier.m_cpuTicks;
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it)
        difference.m_switches.insert(it.key(), it.value() - earlier.m_switches.value(it.key(), 0));
    return difference;
}

double ProcessActivity::cpuPercent(double seconds) const
{
    return seconds > 0 ? double(m_cpuTicks) / double(::sysconf(_SC_CLK_TCK)) / seconds * 100.0 : 0.0;
}

QStringList ProcessActivity::busiestThreads() const
{
    QList<std::pair<QString, qint64>> threads;
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        if (it.value() > 0)
            threads.append({it.key(), it.value()});
    }
    std::stable_sort(threads.begin(), threads.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList lines;
    for (const auto& [name, count] : threads)
        lines.append(QStringLiteral("%1: %2").arg(name).arg(count));
    return lines;
}

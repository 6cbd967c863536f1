#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What a process on this machine has done so far, read from /proc: the CPU time it used and how
// often each of its threads was switched in (every wake-up of a sleeping thread is a switch).
// Two samples give the activity between them.
class ProcessActivity {
public:
    // The activity of the process so far; empty when it cannot be read.
    static ProcessActivity sample(qint64 pid);

    // CPU time, user and system, in clock ticks.
    qint64 cpuTicks() const { return m_cpuTicks; }
    // Voluntary and involuntary context switches per thread, keyed "name (tid)".
    const QMap<QString, qint64>& switches() const { return m_switches; }
    qint64 totalSwitches() const;

    // What happened from `earlier` to this sample; threads gone since then count from zero.
    ProcessActivity since(const ProcessActivity& earlier) const;
    // The CPU use over a span of that many seconds, in percent of one core.
    double cpuPercent(double seconds) const;
    // "name (tid): count" of each thread that was switched in, busiest first.
    QStringList busiestThreads() const;

private:
    qint64 m_cpuTicks = 0;
    QMap<QString, qint64> m_switches;
};

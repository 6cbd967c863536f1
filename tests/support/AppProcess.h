#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real app binary in a process of its own for end-to-end tests and benchmarks on the headless
// desktop: with a home folder of its own, settings written before it starts, and models copied into
// its models folder. It collects the app's log lines with the time each one arrived.
class AppProcess {
public:
    AppProcess();
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Before start(): a stored setting (a bool, an integer, a string or a string list) under its store key.
    void setSetting(const QString& key, const QVariant& value);
    // Before start(): a variable of the app's environment, besides the desktop's.
    void setEnvironment(const QString& name, const QString& value);
    // Before start(): copies a model file into the models folder under the given file name.
    bool addModel(const QString& source, const QString& fileName);

    bool start(const QString& program);
    // After the app ended: starts it again in the same home, with the files the last run left;
    // its lines follow those of the earlier run.
    bool startAgain(const QString& program);
    // Ends the app with SIGTERM; true when it exited cleanly with code 0.
    bool terminate(int timeoutMs = 10000);
    // Waits for the app to end by itself; true when it exited cleanly with code 0.
    bool waitForCleanExit(int timeoutMs = 10000);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // How the app ended, for a failure message: still running, its exit code, or that it crashed,
    // followed by what it wrote to standard error.
    QString ending();
    qint64 pid() const { return m_process.processId(); }

    // The log lines so far and, for each, when it arrived on QDeadlineTimer's clock (nanoseconds).
    QStringList lines();
    qint64 arrivalNs(qsizetype index) const { return m_arrivalNs.at(index); }
    // Spins the event loop until a line from index `from` on matches; its index, or -1 on timeout.
    qsizetype waitForLine(const QRegularExpression& pattern, qsizetype from = 0, int timeoutMs = 15000);
    qsizetype waitForLine(const QString& prefix, qsizetype from = 0, int timeoutMs = 15000);
    // The lines from index `from` on that start with the prefix.
    QStringList linesStartingWith(const QString& prefix, qsizetype from = 0);
    // The settings file the app reads and writes.
    QString settingsFile() const;
    // The texts of the history stored in that file, newest first.
    QStringList storedHistory() const;
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    void readLines();
    bool launch(const QString& program);

    QTemporaryDir m_home;
    QJsonObject m_settings;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    QList<qint64> m_arrivalNs;
};

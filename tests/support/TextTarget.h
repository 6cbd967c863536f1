#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A text field of a real toolkit in a process of its own, for end-to-end tests on the headless
// desktop (tests/e2e/targets/). It reports its contents after every change; start() waits until
// its window is shown and gives it the input focus.
class TextTarget {
public:
    enum class Toolkit { qt, gtk };

    // arguments: [--multiline | --button] [--text T] [--caret-after S | --select S] [--capitals],
    // and for Qt [--menubar]
    TextTarget(Toolkit toolkit, const QStringList& arguments);
    // Before start(): a variable of the target's environment (for example one that keeps it off
    // the accessibility bus).
    void setEnvironmentVariable(const QString& name, const QString& value);
    // Before start(): keeps the target off the accessibility bus, as an application without
    // accessibility (GTK without its bridge, Qt without a session bus to find it on).
    void keepOffTheAccessibilityBus();
    ~TextTarget();
    TextTarget(const TextTarget&) = delete;
    TextTarget& operator=(const TextTarget&) = delete;

    bool start(int timeoutMs = 15000);
    // Gives the window the input focus (xdotool windowfocus --sync).
    bool focus();
    // The field's text as last reported (the initial text until it changes).
    QString text();
    // Spins the event loop until the field reports this text.
    bool waitForText(const QString& expected, int timeoutMs = 5000);
    // The texts the field reported, in order, the initial text first.
    QStringList history();
    // The lines the target printed besides its ready and text reports, in order (what a menu bar
    // did, say).
    QStringList otherReports();
    // When the latest text report arrived, on QDeadlineTimer's clock (nanoseconds).
    qint64 textArrivalNs() const { return m_textArrivalNs; }

    qint64 pid() const { return m_process.processId(); }
    QString windowId() const { return m_windowId; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    void readLines();

    Toolkit m_toolkit;
    QProcess m_process;
    QString m_windowId;
    QString m_text;
    QStringList m_history;
    QStringList m_otherReports;
    qint64 m_textArrivalNs = 0;
    QByteArray m_pending;
};

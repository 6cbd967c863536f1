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

    // arguments: [--multiline] [--text T] [--caret-after S | --select S]
    TextTarget(Toolkit toolkit, const QStringList& arguments);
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

    qint64 pid() const { return m_process.processId(); }
    QString windowId() const { return m_windowId; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    void readLines();

    QProcess m_process;
    QString m_windowId;
    QString m_text;
    QByteArray m_pending;
};

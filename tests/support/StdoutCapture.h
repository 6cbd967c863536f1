#pragma once

#include <QStringList>
#include <QTemporaryFile>

// Captures what the process writes to standard output while it lives. On destruction standard
// output is restored and the captured text passed on to it, so that nothing is lost.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();

    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // The lines written so far, without their line breaks.
    QStringList lines() const;

private:
    QByteArray captured() const;

    QTemporaryFile m_file;
    int m_savedStdout = -1;
};

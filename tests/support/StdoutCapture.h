#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends the process's standard output to a temporary file while it lives; text() reads what was
// written so far.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    QByteArray text();

private:
    QTemporaryFile m_file;
    int m_savedStdout = -1;
};

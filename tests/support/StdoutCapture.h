#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryFile>

// Sends the process's standard output to a temporary file from construction until finish() or
// destruction, so tests can read the log lines the code under test wrote.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written so far.
    QByteArray text();
    // The lines written so far, without their line breaks; empty lines are left out.
    QStringList lines();
    // Restores standard output and returns the lines; finish before asserting, so that a failing
    // test's own output is not captured.
    QStringList finish();

private:
    QTemporaryFile m_file;
    int m_savedStdout = -1;
    QByteArray m_captured;
};

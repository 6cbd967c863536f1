#pragma once

#include <QStringList>
#include <QTemporaryFile>

// Redirects standard output into a file from construction until finish(), which hands back the
// lines written in between. Finish before asserting, so test output is not captured.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();

    QStringList finish();

private:
    QTemporaryFile m_file;
    int m_savedFd = -1;
    QStringList m_lines;
};

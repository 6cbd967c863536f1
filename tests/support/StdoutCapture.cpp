#include "StdoutCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    if (!m_file.open())
        return;
    // Standard output gets a description of the file of its own, appending: sharing the reader's
    // offset would let a write from another thread land where text() has just sought to.
    const int appending = ::open(QFile::encodeName(m_file.fileName()).constData(), O_WRONLY | O_APPEND);
    if (appending < 0)
        return;
    m_savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(appending, STDOUT_FILENO);
    ::close(appending);
}

StdoutCapture::~StdoutCapture()
{
    finish();
}

QByteArray StdoutCapture::text()
{
    if (m_savedStdout < 0)
        return m_captured;
    std::fflush(stdout);
    m_file.seek(0);
    return m_file.readAll();
}

QStringList StdoutCapture::lines()
{
    return QString::fromUtf8(text()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList StdoutCapture::finish()
{
    if (m_savedStdout >= 0) {
        m_captured = text();
        ::dup2(m_savedStdout, STDOUT_FILENO);
        ::close(m_savedStdout);
        m_savedStdout = -1;
        // Pass it on, so that nothing written meanwhile (a failing test's report among it) is lost.
        std::fwrite(m_captured.constData(), 1, size_t(m_captured.size()), stdout);
        std::fflush(stdout);
    }
    return QString::fromUtf8(m_captured).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

#include "StdoutCapture.h"

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    if (!m_file.open())
        return;
    m_savedFd = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    finish();
}

QStringList StdoutCapture::finish()
{
    if (m_savedFd < 0)
        return m_lines;
    std::fflush(stdout);
    ::dup2(m_savedFd, STDOUT_FILENO);
    ::close(m_savedFd);
    m_savedFd = -1;
    m_file.seek(0);
    const QString text = QString::fromUtf8(m_file.readAll());
    m_lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return m_lines;
}

#include "StdoutCapture.h"

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    if (!m_file.open())
        return;
    m_savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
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
    }
    return QString::fromUtf8(m_captured).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

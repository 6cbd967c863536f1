#include "LinuxProcessInfo.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>

int LinuxProcessInfo::processorCount() const
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

QStringList LinuxProcessInfo::callStackSymbols() const
{
    void* frames[128];
    const int count = backtrace(frames, int(std::size(frames)));
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    if (!symbols)
        return lines;
    for (int i = 0; i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines;
}

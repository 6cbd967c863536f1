#pragma once

#include "Platform/ProcessInfo.h"

// Processor count from the online processors, call stack from glibc's backtrace.
class LinuxProcessInfo : public ProcessInfo {
public:
    int processorCount() const override;
    QStringList callStackSymbols() const override;
};

#pragma once

#include <QStringList>

// Facts about the running process that the engine reports or sizes itself by.
class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;

    // The number of logical processors the system reports.
    virtual int processorCount() const = 0;
    // The calling thread's call stack, innermost frame first, one symbolised line per frame.
    virtual QStringList callStackSymbols() const = 0;
};

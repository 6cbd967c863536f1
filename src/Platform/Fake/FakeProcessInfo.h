#pragma once

#include "Platform/ProcessInfo.h"

// A process of a chosen processor count with a fixed call stack.
class FakeProcessInfo : public ProcessInfo {
public:
    explicit FakeProcessInfo(int processorCount = 4, QStringList callStack = {});

    int processorCount() const override { return m_processorCount; }
    QStringList callStackSymbols() const override { return m_callStack; }

private:
    int m_processorCount;
    QStringList m_callStack;
};

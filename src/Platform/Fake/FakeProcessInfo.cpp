#include "FakeProcessInfo.h"

#include <utility>

FakeProcessInfo::FakeProcessInfo(int processorCount, QStringList callStack)
    : m_processorCount(processorCount), m_callStack(std::move(callStack))
{
}

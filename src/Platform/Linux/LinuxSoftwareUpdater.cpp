#include "LinuxSoftwareUpdater.h"

void LinuxSoftwareUpdater::start()
{
    m_started = true;
}

bool LinuxSoftwareUpdater::isStarted() const
{
    return m_started;
}

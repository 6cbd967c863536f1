#pragma once

#include "Platform/SoftwareUpdater.h"

// On Linux the package manager updates installed applications, so the app never updates itself:
// starting only records that the service runs.
class LinuxSoftwareUpdater : public SoftwareUpdater {
public:
    void start() override;
    bool isStarted() const override;

private:
    bool m_started = false;
};

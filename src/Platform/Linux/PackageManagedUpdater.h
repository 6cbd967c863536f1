#pragma once

#include "Platform/SoftwareUpdater.h"

// On Linux the package manager updates applications: starting the updater checks nothing and
// downloads nothing.
class PackageManagedUpdater : public SoftwareUpdater {
public:
    void start() override {}
};

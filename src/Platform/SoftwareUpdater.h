#pragma once

// The software-update service, started at launch. Nothing else calls it.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;

    virtual void start() = 0;
};

#pragma once

// The app's self-update service, created and started once at launch.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;

    virtual void start() = 0;
    virtual bool isStarted() const = 0;
};

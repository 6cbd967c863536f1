#pragma once

#include "Platform/SoftwareUpdater.h"

// An updater for tests: counts how often it was started, into a counter the test keeps, so that
// the count stays readable after the updater's owner is gone.
class FakeSoftwareUpdater : public SoftwareUpdater {
public:
    explicit FakeSoftwareUpdater(int& starts) : m_starts(starts) {}

    void start() override { ++m_starts; }

private:
    int& m_starts;
};

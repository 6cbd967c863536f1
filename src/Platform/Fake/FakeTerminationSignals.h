#pragma once

#include "Platform/TerminationSignals.h"

// Termination requests for tests: send() plays the desktop's signal.
class FakeTerminationSignals : public TerminationSignals {
    Q_OBJECT
public:
    using TerminationSignals::TerminationSignals;

    void send(int signalNumber) { emit terminationRequested(signalNumber); }
};

#pragma once

#include "Platform/TerminationSignals.h"

class QSocketNotifier;

// SIGINT and SIGTERM through a socket pair: the handler only writes the signal's number, and the
// main thread reads it and emits. One instance per process.
class PosixTerminationSignals : public TerminationSignals {
    Q_OBJECT
public:
    explicit PosixTerminationSignals(QObject* parent = nullptr);
    ~PosixTerminationSignals() override;

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

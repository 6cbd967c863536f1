#pragma once

#include <QObject>

// The desktop's requests to end the process (on Linux SIGINT and SIGTERM), delivered on the
// main thread.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The process was asked to end; the signal's number is given for the log.
    void terminationRequested(int signalNumber);
};

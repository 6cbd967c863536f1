#pragma once

#include <QObject>

// Keeps the app to one running process per user and display. The process that acquires the guard
// holds it until it ends, however it ends; a later start finds it held and asks the holder to
// show itself instead of running. Main thread only.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when this process is now the one that runs. False when another process holds the
    // guard: that one has been asked to show itself, and this one should end.
    virtual bool acquire() = 0;

signals:
    // Another start of the app asked this one, the holder, to show itself.
    void showRequested();
};

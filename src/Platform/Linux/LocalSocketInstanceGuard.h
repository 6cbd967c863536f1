#pragma once

#include "Platform/InstanceGuard.h"

#include <QString>

class QLocalServer;

// The guard as two files in the user's runtime folder, named after the display: a lock file that
// the running app holds with flock(), which the kernel lets go when the process ends in any way,
// and the local socket on which the holder takes requests to show itself. Only the holder of the
// lock creates or removes the socket, so a socket file left by a killed process is replaced by
// the next holder and blocks nothing.
class LocalSocketInstanceGuard : public InstanceGuard {
    Q_OBJECT
public:
    // The guard for the display (as in $DISPLAY) with its files in folder.
    LocalSocketInstanceGuard(const QString& folder, const QString& display, QObject* parent = nullptr);
    ~LocalSocketInstanceGuard() override;

    bool acquire() override;

    // The user's runtime folder; empty when there is none that only the user can reach.
    static QString standardFolder();
    // The part of the file names that stands for the display: one for every spelling of the same
    // display (":0", ":0.0" and "unix:0" alike), with only characters that are safe in a file name.
    static QString displayKey(const QString& display);

    QString lockFile() const { return m_base + QStringLiteral(".lock"); }
    QString socketFile() const { return m_base + QStringLiteral(".socket"); }

private:
    void listen();
    bool askHolderToShow() const;
    void release();

    QString m_folder;
    QString m_base;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

#include "LocalSocketInstanceGuard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How long a second start keeps asking: the holder may have taken the lock and not yet be
// listening, or may be ending meanwhile, which frees the lock for this start.
constexpr int handOverTimeoutMs = 5000;
constexpr int connectTimeoutMs = 250;
// A holder that is starting answers once its event loop runs.
constexpr int answerTimeoutMs = 2000;
constexpr char answer[] = "!";
constexpr int retryPauseMs = 50;

} // namespace

LocalSocketInstanceGuard::LocalSocketInstanceGuard(const QString& folder, const QString& display, QObject* parent)
    : InstanceGuard(parent)
    , m_folder(folder)
    , m_base(folder + QStringLiteral("/parlova-") + displayKey(display))
{
}

LocalSocketInstanceGuard::~LocalSocketInstanceGuard()
{
    release();
}

QString LocalSocketInstanceGuard::standardFolder()
{
    // Qt checks that the folder belongs to the user and is closed to others, and makes a private
    // one when the session names none.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString LocalSocketInstanceGuard::displayKey(const QString& display)
{
    // [host]:number[.screen]; "unix" is the local host by another name.
    QString key = display.trimmed();
    const qsizetype colon = key.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        QString host = key.left(colon);
        if (host == QLatin1String("unix"))
            host.clear();
        const QString number = key.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
        key = host.isEmpty() ? number : host + QLatin1Char('_') + number;
    }
    if (key.isEmpty())
        return QStringLiteral("default");
    for (QChar& c : key) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!safe)
            c = QLatin1Char('_');
    }
    return key;
}

bool LocalSocketInstanceGuard::acquire()
{
    if (m_lockFd >= 0)
        return true;
    // Where nothing can be locked the app runs: a guard must never keep it from starting.
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return true;
    // Close-on-exec: a program the app starts must not go on holding the lock after the app ended.
    m_lockFd = ::open(QFile::encodeName(lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0) {
        qWarning("Parlova: cannot open %s: %s", qPrintable(lockFile()), strerror(errno));
        return true;
    }
    const QDeadlineTimer deadline(handOverTimeoutMs);
    for (;;) {
        if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
            listen();
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            qWarning("Parlova: cannot lock %s: %s", qPrintable(lockFile()), strerror(errno));
            release();
            return true;
        }
        if (askHolderToShow() || deadline.hasExpired())
            break;
        QThread::msleep(retryPauseMs);
    }
    // Another process holds the lock: it runs, whether or not it could be reached.
    release();
    return false;
}

void LocalSocketInstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whatever is at the socket's path was left by an earlier holder that is gone.
    QLocalServer::removeServer(socketFile());
    if (!m_server->listen(socketFile())) {
        qWarning("Parlova: cannot listen on %s: %s", qPrintable(socketFile()), qPrintable(m_server->errorString()));
        return;
    }
    // A connection is the request. It is answered from the event loop, so that a holder that no
    // longer runs its loop (one that is ending) answers nothing and the new start waits for the lock.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        bool asked = false;
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(answer, 1);
            socket->disconnectFromServer();
            asked = true;
        }
        if (asked)
            emit showRequested();
    });
}

bool LocalSocketInstanceGuard::askHolderToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(socketFile());
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    const bool answered = socket.waitForReadyRead(answerTimeoutMs) && socket.read(1) == QByteArray(answer, 1);
    socket.abort();
    return answered;
}

void LocalSocketInstanceGuard::release()
{
    if (m_server) {
        // Removes the socket file while this process still holds the lock.
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        // The lock file stays: removing it could let two starts lock two different files.
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

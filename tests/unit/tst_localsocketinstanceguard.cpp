// The one-app guard in a folder of its own: one holder per display whatever its spelling, a
// refused start reaches the holder, and what a killed holder left behind blocks nothing.
#include "Platform/Linux/LocalSocketInstanceGuard.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

// A start of the app on another thread, as another process would be: the holder's answer comes
// from this thread's event loop, which must go on running meanwhile.
bool startElsewhere(const QString& folder, const QString& display)
{
    bool acquired = false;
    std::unique_ptr<QThread> start(QThread::create([&acquired, folder, display] {
        LocalSocketInstanceGuard guard(folder, display);
        acquired = guard.acquire();
    }));
    start->start();
    if (!QTest::qWaitFor([&] { return start->isFinished(); }, hangGuardMs))
        qFatal("a start did not end");
    start->wait();
    return acquired;
}

// A socket file with nothing listening on it, as a process that was killed leaves it.
bool leaveDeadSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

} // namespace

class TestLocalSocketInstanceGuard : public QObject {
    Q_OBJECT

private slots:
    void oneHolderPerDisplay_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("starting");
        QTest::addColumn<bool>("sameDisplay");
        QTest::newRow("same display") << ":0" << ":0" << true;
        QTest::newRow("another screen of it") << ":0" << ":0.1" << true;
        QTest::newRow("the local host named") << ":0" << "unix:0.0" << true;
        QTest::newRow("another display") << ":0" << ":1" << false;
        QTest::newRow("a longer number") << ":1" << ":10" << false;
        QTest::newRow("another host") << ":0" << "remote:0" << false;
        QTest::newRow("a name with a path in it") << ":0" << "/tmp/../x:0" << false;
    }

    void oneHolderPerDisplay()
    {
        QFETCH(QString, running);
        QFETCH(QString, starting);
        QFETCH(bool, sameDisplay);
        QTemporaryDir folder;
        LocalSocketInstanceGuard holder(folder.path(), running);
        QSignalSpy shown(&holder, &InstanceGuard::showRequested);
        QVERIFY(holder.acquire());

        QCOMPARE(startElsewhere(folder.path(), starting), !sameDisplay);
        QTest::qWait(100);
        QCOMPARE(shown.count(), sameDisplay ? 1 : 0);
        // Every file stays inside the folder.
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::System))
            QVERIFY2(name.startsWith(QLatin1String("parlova-")), qPrintable(name));
    }

    void whatAKilledHolderLeftBlocksNothing()
    {
        QTemporaryDir folder;
        const LocalSocketInstanceGuard names(folder.path(), ":0");
        QFile lock(names.lockFile());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QVERIFY(leaveDeadSocket(names.socketFile()));

        auto holder = std::make_unique<LocalSocketInstanceGuard>(folder.path(), ":0");
        QSignalSpy shown(holder.get(), &InstanceGuard::showRequested);
        QVERIFY(holder->acquire());
        // The new holder is reached on the socket in place of the dead one.
        QVERIFY(!startElsewhere(folder.path(), ":0"));
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(!startElsewhere(folder.path(), ":0"));
        QTRY_COMPARE(shown.count(), 2);

        // An app that ended lets the next start run.
        holder.reset();
        QVERIFY(startElsewhere(folder.path(), ":0"));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestLocalSocketInstanceGuard)
#include "tst_localsocketinstanceguard.moc"

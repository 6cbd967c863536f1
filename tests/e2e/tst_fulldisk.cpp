// The real app with its settings folder on a full disk (a small tmpfs, mounted as root): its first
// write at launch fails, the settings file stays whole, the user is told once on the desktop, and
// once there is space again the settings are written.
#include "AppProcess.h"
#include "DesktopTools.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString notificationText = QStringLiteral(
    "Your settings and history could not be saved: No space left on device. Parlova keeps them while it runs "
    "and saves them with the next change it can write.");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many of the notification daemon's notifications are the app's word about the settings it
// could not save.
qsizetype saveNotifications()
{
    return notificationHistory().count(QStringList{"Parlova", "Parlova", notificationText});
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void settingsOnAFullDiskStayWholeAndTheUserIsTold()
    {
        AppProcess app;
        app.setSetting("parlova.hasCompletedOnboarding", true);
        app.setSetting("parlova.customDictionary", QStringList{"Kubernetes", "Parlova"});
        // With the engine's "small" model in place, the launch marks the Small preset downloaded:
        // the app's first write.
        QVERIFY(app.addModel(testModelsDir() + "/hello-en.bin", "ggml-small.bin"));

        const QString folder = QFileInfo(app.settingsFile()).path();
        QVERIFY(QDir().mkpath(folder));
        const QByteArray mountPoint = QFile::encodeName(folder);
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            QSKIP("mounting a small tmpfs needs root");
        const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });

        // Every page but one taken: the settings file written before the start takes the last.
        const QString filler = folder + "/filler";
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), block.size()) == block.size()) {
        }
        QVERIFY(::ftruncate(fd, ::lseek(fd, 0, SEEK_END) / 4096 * 4096 - 4096) == 0);
        ::close(fd);

        const qsizetype earlier = saveNotifications();
        QVERIFY(app.start(PARLOVA_APP_BINARY));
        const QByteArray before = readFile(app.settingsFile());
        QVERIFY(before.contains("Kubernetes"));
        QVERIFY2(app.waitForLine("[UserDefaults] Could not write " + app.settingsFile() + ": No space left on device") >= 0,
                 qPrintable(app.lines().join('\n') + app.errors()));
        QTRY_COMPARE_WITH_TIMEOUT(saveNotifications(), earlier + 1, 10000);
        QVERIFY2(app.waitForLine("[HotkeyManager] Registered hotkey: Alt+Space") >= 0, qPrintable(app.errors()));
        QCOMPARE(readFile(app.settingsFile()), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"filler", "settings.json"}));
        QCOMPARE(app.linesStartingWith("[UserDefaults]").size(), 1);
        QVERIFY2(app.terminate(), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
        QCOMPARE(readFile(app.settingsFile()), before);

        // Space again: the next start reads every setting and writes what the first run could not.
        QVERIFY(QFile::remove(filler));
        const qsizetype from = app.lines().size();
        QVERIFY(app.startAgain(PARLOVA_APP_BINARY));
        QVERIFY2(app.waitForLine("[HotkeyManager] Registered hotkey: Alt+Space", from) >= 0, qPrintable(app.errors()));
        const auto saved = [&] { return QJsonDocument::fromJson(readFile(app.settingsFile())).object(); };
        const QJsonValue small = QJsonObject{{"array", QJsonArray{QJsonObject{{"string", "Small"}}}}};
        QTRY_COMPARE_WITH_TIMEOUT(saved().value("parlova.downloadedModels"), small, 10000);
        QCOMPARE(saved().value("parlova.hasCompletedOnboarding").toObject().value("bool"), QJsonValue(true));
        QCOMPARE(saved().value("parlova.customDictionary").toObject().value("array").toArray().size(), 2);
        QVERIFY(app.linesStartingWith("[UserDefaults]", from).isEmpty());
        QCOMPARE(saveNotifications(), earlier + 1);
        QVERIFY2(app.terminate(), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"

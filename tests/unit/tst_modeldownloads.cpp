// Model downloads from a loopback server into a temporary models folder: progress, the end states,
// what is left on disk after a failure, and the requests that change nothing.
#include "LoopbackHttpServer.h"
#include "Managers/WhisperManager.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TestModelFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

const QString repositoryPath = QStringLiteral("/whisper.cpp/resolve/main/");

// A whole model file as its structure goes, with data that differs from byte to byte.
QByteArray modelBody(qsizetype size)
{
    return ggmlBody(size, [](qsizetype i) { return char((i * 31 + i / 257) & 0xff); });
}

// One models folder, one server and one service over both.
struct Fixture {
    QTemporaryDir root;
    LoopbackHttpServer server;
    // What a download of the model must be; any model file of any size for the others.
    QHash<QString, ModelFileExpectation> expectations;
    std::unique_ptr<WhisperManager> manager;

    Fixture() { reopen(); }

    QString modelsDir() const { return root.filePath(QStringLiteral("Models")); }
    QString modelFile(const QString& fileName) const { return modelsDir() + QLatin1Char('/') + fileName; }
    QStringList folderEntries() const { return QDir(modelsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    void reopen()
    {
        manager.reset();
        manager = std::make_unique<WhisperManager>(
            modelsDir(), QUrl(server.baseUrl().toString() + repositoryPath.mid(1)));
        manager->setFileExpectations([this](const WhisperModelInfo& info) {
            return expectations.value(info.id, anyModelFile(info));
        });
    }

    void serve(const QString& fileName, const LoopbackHttpServer::Response& response)
    {
        server.setResponse(repositoryPath + fileName, response);
    }

    int requests(const QString& fileName) const { return server.requestCount(repositoryPath + fileName); }

    bool settle(const QString& modelId) const
    {
        return QTest::qWaitFor([&] { return !manager->state(modelId).isDownloading(); }, hangGuardMs);
    }
};

QStringList linesStartingWith(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

} // namespace

class TestModelDownloads : public QObject {
    Q_OBJECT

private slots:
    void downloadsIntoTheModelsFolderWithProgress()
    {
        Fixture f;
        QVERIFY(f.server.isListening());
        const QByteArray body = modelBody(256 * 1024);
        // Slow enough for several progress events: the network stack reports progress a few times a second.
        f.serve(QStringLiteral("ggml-tiny.bin"), {200, body, true, -1, 32 * 1024, 80});

        QList<double> stateProgress;
        QObject::connect(f.manager.get(), &WhisperManager::modelStatesChanged, f.manager.get(), [&] {
            const ModelDownloadState state = f.manager->state(QStringLiteral("tiny"));
            if (state.isDownloading())
                stateProgress.append(state.progress());
        });
        QList<double> handed;
        StdoutCapture capture;
        f.manager->downloadModel(QStringLiteral("tiny"), [&](double fraction) {
            handed.append(fraction);
            // The state holds the fraction before the callback hears of it.
            QCOMPARE(f.manager->progressOf(QStringLiteral("tiny")), fraction);
        });
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), ModelDownloadState::downloading(0));
        QCOMPARE(f.manager->stateOf(QStringLiteral("tiny")), QStringLiteral("downloading"));
        QVERIFY(f.settle(QStringLiteral("tiny")));

        QCOMPARE(f.manager->state(QStringLiteral("tiny")), ModelDownloadState::downloaded());
        QVERIFY(f.manager->isDownloaded(QStringLiteral("tiny")));
        QVERIFY2(handed.size() >= 3, qPrintable(QString::number(handed.size())));
        QCOMPARE(handed.last(), 1.0);
        QVERIFY(std::is_sorted(handed.cbegin(), handed.cend()));
        QCOMPARE(stateProgress.first(), 0.0);
        QCOMPARE(stateProgress.mid(1), handed);

        QFile file(f.modelFile(QStringLiteral("ggml-tiny.bin")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("ggml-tiny.bin")});

        const QStringList lines = capture.lines();
        QCOMPARE(lines.first(), QStringLiteral("[WhisperManager] Started downloading Tiny"));
        QCOMPARE(lines.last(), QStringLiteral("[WhisperManager] Successfully saved Tiny"));
        const QStringList progressLines = linesStartingWith(lines, QStringLiteral("[WhisperManager] Downloading tiny: "));
        QVERIFY(progressLines.contains(QStringLiteral("[WhisperManager] Downloading tiny: 100%")));
        for (const QString& line : progressLines)
            QVERIFY2(line.chopped(1).section(QLatin1Char(' '), -1).toInt() % 5 == 0, qPrintable(line));
        QCOMPARE(lines.size(), 2 + progressLines.size());
    }

    void failedTransfersLeaveNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QString>("error");
        QTest::newRow("not found") << 404 << qint64(-1) << "HTTP 404";
        QTest::newRow("server error") << 500 << qint64(-1) << "HTTP 500";
        QTest::newRow("connection cut mid-body") << 200 << qint64(100 * 1024) << "";
        QTest::newRow("cut before the body") << 200 << qint64(0) << "";
    }

    void failedTransfersLeaveNothing()
    {
        QFETCH(int, status);
        QFETCH(qint64, cutAfter);
        QFETCH(QString, error);
        Fixture f;
        const QByteArray body = modelBody(256 * 1024);
        // An error page as large as a model: it must not become one.
        f.serve(QStringLiteral("ggml-base.bin"), {status, body, true, cutAfter});

        StdoutCapture capture;
        f.manager->downloadModel(QStringLiteral("base"));
        QVERIFY(f.settle(QStringLiteral("base")));

        const ModelDownloadState state = f.manager->state(QStringLiteral("base"));
        QCOMPARE(state.kind(), ModelDownloadState::Kind::failed);
        QVERIFY(!state.error().isEmpty());
        if (!error.isEmpty())
            QCOMPARE(state.error(), error);
        QCOMPARE(capture.lines().last(), QStringLiteral("[WhisperManager] Download failed: ") + state.error());
        QVERIFY(!QFile::exists(f.modelFile(QStringLiteral("ggml-base.bin"))));
        QCOMPARE(f.folderEntries(), QStringList());
        f.manager->refreshModelStates();
        QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::notDownloaded());

        // A retry starts over at 0 and can succeed.
        f.manager->downloadModel(QStringLiteral("base"));
        QVERIFY(f.settle(QStringLiteral("base")));
        QCOMPARE(f.manager->state(QStringLiteral("base")).kind(), ModelDownloadState::Kind::failed);
        f.serve(QStringLiteral("ggml-base.bin"), {200, body});
        f.manager->downloadModel(QStringLiteral("base"));
        QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::downloading(0));
        QVERIFY(f.settle(QStringLiteral("base")));
        QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::downloaded());
        QCOMPARE(f.requests(QStringLiteral("ggml-base.bin")), 3);
    }

    void bodiesThatAreNotTheModelLeaveNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("sendContentLength");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QByteArray>("sha1");
        QTest::addColumn<QString>("error");

        const QByteArray model = modelBody(256 * 1024);
        const QByteArray sha1 = QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex();
        QByteArray changed = model;
        changed[100 * 1024] = char(changed[100 * 1024] ^ 1);
        const QByteArray page = "<!DOCTYPE html><html><head><title>Sign in</title></head>"
                                "<body>Connect to the network to continue.</body></html>\n";
        const QString notAModel = QStringLiteral("The downloaded file is not a model file.");

        QTest::newRow("the model, checksum published") << model << true << qint64(-1) << sha1 << QString();
        QTest::newRow("a portal's page with status 200") << page << true << qint64(-1) << QByteArray() << notAModel;
        QTest::newRow("a page as large as the model")
            << QByteArray("<html>").append(model.mid(6)) << true << qint64(-1) << QByteArray() << notAModel;
        QTest::newRow("cut short, no size sent") << model << false << qint64(50000) << QByteArray()
                                                 << "The downloaded file has 50000 bytes, which is not the size of "
                                                    "this model.";
        QTest::newRow("cut short, no size sent, checksum published")
            << model << false << qint64(200 * 1024) << sha1
            << "The downloaded file does not match the model's published checksum.";
        QTest::newRow("one byte changed") << changed << true << qint64(-1) << sha1
                                          << "The downloaded file does not match the model's published checksum.";
        QTest::newRow("cut at 92 %, no size sent")
            << model << false << qint64(model.size() * 92 / 100) << QByteArray()
            << "The downloaded file is incomplete: it ends inside tensor 11 of 11.";
        QTest::newRow("the magic, then no model")
            << QByteArray(model.size(), 'm').replace(0, 4, ModelFileExpectation::ggmlMagic) << true << qint64(-1)
            << QByteArray() << "The downloaded file is not a model file: its hyperparameters are not a model's.";
        QTest::newRow("too large") << modelBody(400 * 1024) << true << qint64(-1) << QByteArray()
                                   << "The downloaded file has 409600 bytes, which is not the size of this model.";
    }

    void bodiesThatAreNotTheModelLeaveNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, sendContentLength);
        QFETCH(qint64, cutAfter);
        QFETCH(QByteArray, sha1);
        QFETCH(QString, error);
        Fixture f;
        // "base" as the catalog would have it, at the test body's scale.
        ModelFileExpectation expected;
        expected.minimumBytes = 100 * 1024;
        expected.maximumBytes = 300 * 1024;
        expected.sha1 = sha1;
        f.expectations.insert(QStringLiteral("base"), expected);
        f.reopen();
        f.serve(QStringLiteral("ggml-base.bin"), {200, body, sendContentLength, cutAfter});

        StdoutCapture capture;
        f.manager->downloadModel(QStringLiteral("base"));
        QVERIFY(f.settle(QStringLiteral("base")));

        if (error.isEmpty()) {
            QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::downloaded());
            QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("ggml-base.bin")});
            return;
        }
        QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::failed(error));
        QCOMPARE(capture.lines().last(), QStringLiteral("[WhisperManager] Download failed: ") + error);
        QCOMPARE(f.folderEntries(), QStringList());
    }

    void unknownSizeKeepsTheProgress()
    {
        Fixture f;
        const QByteArray body = modelBody(128 * 1024);
        f.serve(QStringLiteral("ggml-tiny-q5_1.bin"), {200, body, false, -1, 16 * 1024, 40});

        QList<double> progress;
        QObject::connect(f.manager.get(), &WhisperManager::modelStatesChanged, f.manager.get(),
                         [&] { progress.append(f.manager->progressOf(QStringLiteral("tiny-q5_1"))); });
        QList<double> handed;
        StdoutCapture capture;
        f.manager->downloadModel(QStringLiteral("tiny-q5_1"), [&](double fraction) { handed.append(fraction); });
        QVERIFY(f.settle(QStringLiteral("tiny-q5_1")));

        QCOMPARE(f.manager->state(QStringLiteral("tiny-q5_1")), ModelDownloadState::downloaded());
        // No fraction while the size is unknown; the last report, which knows the size, may say 1.
        for (double value : handed)
            QCOMPARE(value, 1.0);
        for (double value : progress)
            QVERIFY2(value == 0.0 || value == 1.0, qPrintable(QString::number(value)));
        for (const QString& line : linesStartingWith(capture.lines(), QStringLiteral("[WhisperManager] Downloading")))
            QCOMPARE(line, QStringLiteral("[WhisperManager] Downloading tiny-q5_1: 100%"));
        QFile file(f.modelFile(QStringLiteral("ggml-tiny-q5_1.bin")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }

    void requestsThatChangeNothing()
    {
        Fixture f;
        f.serve(QStringLiteral("ggml-small.bin"), {200, modelBody(256 * 1024)});
        f.manager->downloadModel(QStringLiteral("small"));
        {
            // A second request while the first runs.
            StdoutCapture capture;
            f.manager->downloadModel(QStringLiteral("small"), [](double) { QFAIL("the second callback is dropped"); });
            QCOMPARE(capture.lines(), QStringList());
        }
        QVERIFY(f.settle(QStringLiteral("small")));
        QCOMPARE(f.manager->state(QStringLiteral("small")), ModelDownloadState::downloaded());
        QCOMPARE(f.requests(QStringLiteral("ggml-small.bin")), 1);

        // A downloaded model, also when its file went away behind the service's back.
        QVERIFY(QFile::remove(f.modelFile(QStringLiteral("ggml-small.bin"))));
        {
            StdoutCapture capture;
            f.manager->downloadModel(QStringLiteral("small"));
            QCOMPARE(capture.lines(), QStringList());
        }
        QCOMPARE(f.requests(QStringLiteral("ggml-small.bin")), 1);

        // Ids that are not in the catalog: no state, no request, no file.
        const QStringList unknown{QStringLiteral("large-v3-q8_0"), QStringLiteral("../../victim"),
                                  QStringLiteral("Small")};
        for (const QString& id : unknown) {
            StdoutCapture capture;
            f.manager->downloadModel(id);
            QCOMPARE(capture.lines(), QStringList{QStringLiteral("[WhisperManager] Unknown model ID: ") + id});
            QVERIFY(!f.manager->modelStates().contains(id));
        }
        QCOMPARE(f.manager->modelStates().size(), 28);
    }

    void finishedDownloadReplacesAnExistingFile()
    {
        Fixture f;
        const QByteArray body = modelBody(64 * 1024);
        f.serve(QStringLiteral("ggml-medium.bin"), {200, body});
        f.manager->downloadModel(QStringLiteral("medium"));
        QFile stale(f.modelFile(QStringLiteral("ggml-medium.bin")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale, and longer than nothing");
        stale.close();
        QVERIFY(f.settle(QStringLiteral("medium")));
        QCOMPARE(f.manager->state(QStringLiteral("medium")), ModelDownloadState::downloaded());
        QVERIFY(stale.open(QIODevice::ReadOnly));
        QCOMPARE(stale.readAll(), body);
    }

    void unwritableFolderFailsTheSave()
    {
        Fixture f;
        // The models folder's place is taken by a file, so the folder cannot exist.
        f.manager.reset();
        QVERIFY(QDir(f.modelsDir()).removeRecursively());
        QFile blocker(f.modelsDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.reopen();
        f.serve(QStringLiteral("ggml-tiny.bin"), {200, modelBody(1024)});

        StdoutCapture capture;
        f.manager->downloadModel(QStringLiteral("tiny"));
        QTRY_VERIFY(!f.manager->isDownloading(QStringLiteral("tiny")));
        QCOMPARE(f.manager->stateOf(QStringLiteral("tiny")), QStringLiteral("failed"));
        QVERIFY(capture.lines().last().startsWith(QStringLiteral("[WhisperManager] Failed to save model: ")));
        QVERIFY(!f.manager->errorOf(QStringLiteral("tiny")).isEmpty());
    }

    void fullDiskStopsTheTransferAtTheFirstFailedWrite()
    {
        Fixture f;
        const QByteArray body = modelBody(4 * 1024 * 1024);
        f.serve(QStringLiteral("ggml-small.bin"), {200, body, true, -1, 16 * 1024, 2});
        // No file of this process may grow past 64 KB: writes beyond fail as on a full disk.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const auto restoreLimit = [&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        };
        auto restore = qScopeGuard(restoreLimit);

        StdoutCapture capture;
        f.manager->downloadModel(QStringLiteral("small"));
        QVERIFY(f.settle(QStringLiteral("small")));
        restore.dismiss();
        restoreLimit();

        const ModelDownloadState state = f.manager->state(QStringLiteral("small"));
        QCOMPARE(state.kind(), ModelDownloadState::Kind::failed);
        QCOMPARE(state.error(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(capture.lines().last(), QStringLiteral("[WhisperManager] Failed to save model: ") + state.error());
        QCOMPARE(f.folderEntries(), QStringList());
        // The transfer ended there: the client closed the connection long before the body's end.
        QTRY_COMPARE(f.server.openConnections(), 0);
        QVERIFY2(f.server.bodyBytesSent(repositoryPath + QStringLiteral("ggml-small.bin")) < body.size() / 2,
                 qPrintable(QString::number(f.server.bodyBytesSent(repositoryPath + QStringLiteral("ggml-small.bin")))));
    }

    void stalledServerTimesOut()
    {
        Fixture f;
        f.manager->setTransferTimeout(400);
        // The first chunk, then nothing for longer than the timeout.
        f.serve(QStringLiteral("ggml-tiny.bin"), {200, modelBody(256 * 1024), true, -1, 16 * 1024, 60000});
        StdoutCapture capture;
        f.manager->downloadModel(QStringLiteral("tiny"));
        QVERIFY(f.settle(QStringLiteral("tiny")));
        const QString error = QStringLiteral("The download timed out: the server sent nothing for 0.4 seconds.");
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), ModelDownloadState::failed(error));
        QCOMPARE(capture.lines().last(), QStringLiteral("[WhisperManager] Download failed: ") + error);
        QCOMPARE(f.folderEntries(), QStringList());
    }

    void progressShowsWhatArrivedDuringASlowStart()
    {
        Fixture f;
        // 16 KB at once, then a chunk every 3 s.
        f.serve(QStringLiteral("ggml-tiny.bin"), {200, modelBody(160 * 1024), true, -1, 16 * 1024, 3000});
        QList<double> handed;
        f.manager->downloadModel(QStringLiteral("tiny"), [&](double fraction) { handed.append(fraction); });
        QTRY_COMPARE_WITH_TIMEOUT(f.manager->progressOf(QStringLiteral("tiny")), 0.1, 1500);
        QCOMPARE(handed, QList<double>{0.1});
        QVERIFY(f.manager->isDownloading(QStringLiteral("tiny")));
    }

    void deletingADownloadingModelCancelsIt()
    {
        Fixture f;
        const QByteArray body = modelBody(1024 * 1024);
        f.serve(QStringLiteral("ggml-base-q5_1.bin"), {200, body, true, -1, 16 * 1024, 20});
        // A file of the user's beside the model's: not ours to remove.
        QDir().mkpath(f.modelsDir());
        QFile own(f.modelFile(QStringLiteral("ggml-base-q5_1.bin.notes")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("mine");
        own.close();
        bool handedAfterDelete = false;
        bool deleted = false;
        f.manager->downloadModel(QStringLiteral("base-q5_1"), [&](double) { handedAfterDelete = deleted; });
        QVERIFY(QTest::qWaitFor([&] { return f.manager->progressOf(QStringLiteral("base-q5_1")) > 0; }, hangGuardMs));

        StdoutCapture capture;
        QVERIFY(f.manager->deleteModel(QStringLiteral("base-q5_1")));
        deleted = true;
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("[WhisperManager] Deleted model: base-q5_1")});
        QCOMPARE(f.manager->state(QStringLiteral("base-q5_1")), ModelDownloadState::notDownloaded());
        QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("ggml-base-q5_1.bin.notes")});
        QTRY_COMPARE(f.server.openConnections(), 0);

        // Longer than the rest of the body would have taken: it does not come back.
        QTest::qWait(1500);
        QCOMPARE(f.manager->state(QStringLiteral("base-q5_1")), ModelDownloadState::notDownloaded());
        QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("ggml-base-q5_1.bin.notes")});
        QVERIFY(!handedAfterDelete);
        QVERIFY(f.server.bodyBytesSent(repositoryPath + QStringLiteral("ggml-base-q5_1.bin")) < body.size());

        // The model can be downloaded again at once.
        f.serve(QStringLiteral("ggml-base-q5_1.bin"), {200, modelBody(64 * 1024)});
        f.manager->downloadModel(QStringLiteral("base-q5_1"));
        QVERIFY(f.settle(QStringLiteral("base-q5_1")));
        QCOMPARE(f.manager->state(QStringLiteral("base-q5_1")), ModelDownloadState::downloaded());
    }

    void interruptedDownloadLeavesNothing()
    {
        Fixture f;
        f.serve(QStringLiteral("ggml-base-q5_1.bin"), {200, modelBody(1024 * 1024), true, -1, 4 * 1024});
        f.manager->downloadModel(QStringLiteral("base-q5_1"));
        QVERIFY(QTest::qWaitFor([&] { return f.manager->progressOf(QStringLiteral("base-q5_1")) > 0; }, hangGuardMs));
        QVERIFY(f.manager->isDownloading(QStringLiteral("base-q5_1")));
        f.manager.reset(); // the app quits mid-download
        QCOMPARE(f.folderEntries(), QStringList());
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestModelDownloads)
#include "tst_modeldownloads.moc"

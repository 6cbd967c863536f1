// The model service over real whisper.cpp with the generated test models placed under catalog names,
// and downloads of a model of a catalog size from a loopback server.
#include "Core/WhisperContextError.h"
#include "LoopbackHttpServer.h"
#include "Managers/WhisperManager.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

template <typename T>
bool settle(const QFuture<T>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, hangGuardMs);
}

QString failure(QFuture<void> future)
{
    try {
        future.waitForFinished();
    } catch (const WhisperContextError& error) {
        return error.caseName();
    } catch (const QException& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TestWhisperManagerModels : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_models;

    void place(const QString& testModel, const QString& fileName)
    {
        QFile::remove(m_models + fileName);
        QVERIFY2(QFile::copy(testModelsDir() + QLatin1Char('/') + testModel, m_models + fileName),
                 qPrintable(testModel));
    }

private slots:
    void initTestCase()
    {
        m_models = m_root.filePath(QStringLiteral("Models/"));
        QVERIFY(QFile::exists(testModelsDir() + QStringLiteral("/hello-en.bin")));
    }

    void loadsAndTranscribesAModelFromTheFolder()
    {
        WhisperManager manager(m_models, QUrl(QStringLiteral("http://127.0.0.1:9/")));
        place(QStringLiteral("hello-en.bin"), QStringLiteral("ggml-base.en-q5_1.bin"));
        manager.refreshModelStates();
        QVERIFY(manager.isDownloaded(QStringLiteral("base.en-q5_1")));

        const QFuture<void> load = manager.loadModel(QStringLiteral("base.en-q5_1"));
        QVERIFY(settle(load));
        QCOMPARE(failure(load), QString());
        QVERIFY(manager.isModelLoaded());
        QCOMPARE(manager.selectedModelId(), QStringLiteral("base.en-q5_1"));

        manager.setLanguage(QStringLiteral("en"));
        const QFuture<QString> text = manager.transcribe(QList<float>(16000 * 2, 0.f));
        QVERIFY(settle(text));
        QCOMPARE(text.result(), QStringLiteral("Hello world."));
    }

    void unreadableFileFailsAndLeavesNothingLoaded()
    {
        WhisperManager manager(m_models, QUrl(QStringLiteral("http://127.0.0.1:9/")));
        // A download cut short would look like this, had it been saved under the model's name.
        QFile source(testModelsDir() + QStringLiteral("/hello-en.bin"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile truncated(m_models + QStringLiteral("ggml-tiny.bin"));
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        truncated.write(source.read(source.size() / 2));
        truncated.close();

        const QFuture<void> load = manager.loadModel(WhisperModelType::tiny);
        QVERIFY(settle(load));
        QCOMPARE(failure(load), QStringLiteral("modelLoadFailed"));
        QVERIFY(!manager.isModelLoaded());
        QCOMPARE(manager.selectedModelId(), QStringLiteral("small-q8_0"));
    }

    void fileThatEndsEarlyIsRefusedAtLoad_data()
    {
        QTest::addColumn<qint64>("sizeChange");
        QTest::addColumn<bool>("loads");
        // whisper.cpp itself loads the first and runs it on weights that are partly missing.
        QTest::newRow("200 bytes short, inside its last tensor") << qint64(-200) << false;
        QTest::newRow("one byte short") << qint64(-1) << false;
        QTest::newRow("bytes after its last tensor") << qint64(1000) << true;
    }

    void fileThatEndsEarlyIsRefusedAtLoad()
    {
        QFETCH(qint64, sizeChange);
        QFETCH(bool, loads);
        WhisperManager manager(m_models, QUrl(QStringLiteral("http://127.0.0.1:9/")));
        QFile source(testModelsDir() + QStringLiteral("/hello-en.bin"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        bytes = sizeChange < 0 ? bytes.chopped(-sizeChange) : bytes + QByteArray(sizeChange, '\x5a');
        QFile file(m_models + QStringLiteral("ggml-base.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        manager.refreshModelStates();

        const QFuture<void> load = manager.loadModel(WhisperModelType::base);
        QVERIFY(settle(load));
        QCOMPARE(manager.isModelLoaded(), loads);
        if (loads) {
            QCOMPARE(failure(load), QString());
            const QFuture<QString> text = manager.transcribe(QList<float>(16000 * 2, 0.f));
            QVERIFY(settle(text));
            QCOMPARE(text.result(), QStringLiteral("Hello world."));
            manager.unloadModel();
            return;
        }
        // Reported as a damaged file is: the model's rows show it failed.
        QCOMPARE(failure(load), QStringLiteral("modelLoadFailed"));
        QCOMPARE(manager.state(QStringLiteral("base")),
                 ModelDownloadState::failed(
                     QStringLiteral("Failed to load whisper model. The file may be damaged: download the model again.")));
    }

    // A file of the size the catalog lists for tiny-q5_1, which has no published checksum: only its
    // structure tells a body cut short without a Content-Length from the whole file.
    void downloadOfACatalogSizeModel_data()
    {
        QTest::addColumn<double>("cutAt");
        QTest::addColumn<QString>("error");
        QTest::newRow("whole, no size sent") << 1.0 << QString();
        QTest::newRow("cut at 92 %, no size sent") << 0.92 << QStringLiteral("The downloaded file is incomplete: it ends inside tensor 62 of 89.");
    }

    void downloadOfACatalogSizeModel()
    {
        QFETCH(double, cutAt);
        QFETCH(QString, error);
        QFile source(testModelsDir() + QStringLiteral("/random-31mb.bin"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray body = source.readAll();
        LoopbackHttpServer server;
        LoopbackHttpServer::Response response;
        response.body = body;
        response.sendContentLength = false;
        response.cutAfter = cutAt < 1 ? qint64(body.size() * cutAt) : -1;
        response.chunkSize = 1024 * 1024;
        response.chunkDelayMs = 0;
        server.setResponse(QStringLiteral("/ggml-tiny-q5_1.bin"), response);
        QTemporaryDir root;
        const QString models = root.filePath(QStringLiteral("Models/"));
        // The catalog's own expectation of the file.
        WhisperManager manager(models, server.baseUrl());

        manager.downloadModel(QStringLiteral("tiny-q5_1"));
        QVERIFY(QTest::qWaitFor([&] { return !manager.state(QStringLiteral("tiny-q5_1")).isDownloading(); }, hangGuardMs));

        if (!error.isEmpty()) {
            QCOMPARE(manager.state(QStringLiteral("tiny-q5_1")), ModelDownloadState::failed(error));
            QCOMPARE(QDir(models).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
            return;
        }
        QCOMPARE(manager.state(QStringLiteral("tiny-q5_1")), ModelDownloadState::downloaded());
        const QFuture<void> load = manager.loadModel(QStringLiteral("tiny-q5_1"));
        QVERIFY(settle(load));
        QCOMPARE(failure(load), QString());
        QVERIFY(manager.isModelLoaded());
        manager.unloadModel();
    }

    void overlappingLoadsEndWithTheLatest()
    {
        WhisperManager manager(m_models, QUrl(QStringLiteral("http://127.0.0.1:9/")));
        place(QStringLiteral("random-tiny.bin"), QStringLiteral("ggml-tiny-q8_0.bin"));
        place(QStringLiteral("hello-multi.bin"), QStringLiteral("ggml-small.bin"));
        const QFuture<void> first = manager.loadModel(QStringLiteral("tiny-q8_0"));
        const QFuture<void> second = manager.loadModel(QStringLiteral("small"));
        QVERIFY(settle(first));
        QVERIFY(settle(second));
        QTest::qWait(50);
        QVERIFY(manager.isModelLoaded());
        QCOMPARE(manager.selectedModelId(), QStringLiteral("small"));

        const QFuture<QString> text = manager.transcribe(QList<float>(16000 * 2, 0.f));
        QVERIFY(settle(text));
        QCOMPARE(text.result(), QStringLiteral("Hello world."));
        manager.unloadModel();
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestWhisperManagerModels)
#include "tst_whispermanager_models.moc"

// The model service over real whisper.cpp with the generated test models placed under catalog names.
#include "Core/WhisperContextError.h"
#include "Managers/WhisperManager.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool settle(const QFuture<void>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 30000);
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
        QVERIFY(QTest::qWaitFor([&] { return text.isFinished(); }, 30000));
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
        QVERIFY(QTest::qWaitFor([&] { return text.isFinished(); }, 30000));
        QCOMPARE(text.result(), QStringLiteral("Hello world."));
        manager.unloadModel();
    }
};

QTEST_GUILESS_MAIN(TestWhisperManagerModels)
#include "tst_whispermanager_models.moc"

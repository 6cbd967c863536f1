// The model service over a temporary models folder and engines with a stand-in recognizer: states
// from the folder, ids that are not in the catalog, deleting, loading, overlapping loads, and the
// calls passed on to the engine.
#include "Core/Recognizer.h"
#include "Core/WhisperContext.h"
#include "Managers/WhisperError.h"
#include "Managers/WhisperManager.h"
#include "Platform/Fake/FakeProcessInfo.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// A recognizer whose load answers as planned, after waiting for its gate when it has one.
class PlannedRecognizer : public Recognizer {
public:
    struct Plan {
        LoadResult result = LoadResult::loaded;
        std::shared_ptr<QSemaphore> gate;
        // The load throws this instead of answering, as whisper.cpp may when memory runs out.
        std::exception_ptr throws;
    };

    PlannedRecognizer(Plan plan, std::shared_ptr<std::atomic<int>> freed)
        : m_plan(std::move(plan)), m_freed(std::move(freed)) { }

    LoadResult load(const QString&) override
    {
        if (m_plan.gate)
            m_plan.gate->acquire();
        if (m_plan.throws)
            std::rethrow_exception(m_plan.throws);
        m_hasModel = m_plan.result == LoadResult::loaded;
        return m_plan.result;
    }
    void unload() override
    {
        if (m_hasModel)
            ++*m_freed;
        m_hasModel = false;
    }
    bool hasModel() const override { return m_hasModel; }
    int run(const RecognizerParameters&, const float*, int) override { return 0; }
    QStringList segmentTexts() const override { return {QStringLiteral(" Planned text.")}; }

private:
    Plan m_plan;
    std::shared_ptr<std::atomic<int>> m_freed;
    bool m_hasModel = false;
};

using Plan = PlannedRecognizer::Plan;

struct Fixture {
    QTemporaryDir root;
    QList<Plan> plans; // one per engine the service creates; loads succeed at once beyond them
    std::shared_ptr<std::atomic<int>> freed = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<WhisperManager> manager;

    Fixture() { reopen(); }

    QString modelsDir() const { return root.filePath(QStringLiteral("Models")); }
    QString path(const QString& fileName) const { return modelsDir() + QLatin1Char('/') + fileName; }

    void reopen()
    {
        manager.reset();
        manager = std::make_unique<WhisperManager>(modelsDir(), QUrl(QStringLiteral("http://127.0.0.1:9/")), [this] {
            const Plan plan = plans.isEmpty() ? Plan{} : plans.takeFirst();
            return WhisperContext::create(std::make_unique<PlannedRecognizer>(plan, freed),
                                          std::make_unique<FakeProcessInfo>());
        });
    }

    void placeFile(const QString& fileName)
    {
        QDir().mkpath(modelsDir());
        QFile file(path(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ggml");
    }
};

bool settle(const QFuture<void>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, hangGuardMs);
}

// The error a finished load failed with: a WhisperError case name, a WhisperContextError case name, or "".
QString failure(QFuture<void> future)
{
    try {
        future.waitForFinished();
    } catch (const WhisperError& error) {
        return error.caseName();
    } catch (const WhisperContextError& error) {
        return QStringLiteral("engine:") + error.caseName();
    }
    return {};
}

QStringList withoutEngineLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("[WhisperManager")))
            kept.append(line);
    }
    return kept;
}

} // namespace

Q_DECLARE_METATYPE(Plan)

class TestWhisperManager : public QObject {
    Q_OBJECT

private slots:
    void newServiceStartsEmpty()
    {
        QTemporaryDir root;
        const QString modelsDir = root.filePath(QStringLiteral("nested/Models"));
        QStringList lines;
        {
            StdoutCapture capture;
            {
                WhisperManager manager(modelsDir, QUrl(QStringLiteral("http://127.0.0.1:9/")));
                QVERIFY(QDir(modelsDir).exists());
                QCOMPARE(manager.modelsDirectory(), QUrl::fromLocalFile(modelsDir + QLatin1Char('/')));
                QCOMPARE(manager.modelStates().size(), 28);
                for (const ModelDownloadState& state : manager.modelStates())
                    QCOMPARE(state, ModelDownloadState::notDownloaded());
                QCOMPARE(manager.selectedModelId(), QStringLiteral("small-q8_0"));
                QVERIFY(!manager.isModelLoaded());
                QCOMPARE(manager.stateOf(QStringLiteral("not-a-model")), QStringLiteral("notDownloaded"));
            }
            lines = capture.lines();
        }
        QCOMPARE(lines.size(), 2);
        const QRegularExpression init(QStringLiteral("^\\[WhisperManager-([0-9A-F]{8})\\] init$"));
        const QRegularExpressionMatch match = init.match(lines[0]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("[WhisperManager-%1] deinit").arg(match.captured(1)));
    }

    void refreshReadsCatalogFilesOnly()
    {
        Fixture f;
        f.placeFile(QStringLiteral("ggml-base.bin"));
        f.placeFile(QStringLiteral("ggml-not-listed.bin"));
        f.placeFile(QStringLiteral("ggml-Base.bin"));
        f.manager->refreshModelStates();
        QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::downloaded());
        QVERIFY(f.manager->isModelDownloaded(WhisperModelType::base));
        QVERIFY(!f.manager->modelStates().contains(QStringLiteral("not-listed")));
        QVERIFY(!f.manager->modelStates().contains(QStringLiteral("Base")));
        QCOMPARE(f.manager->modelStates().size(), 28);

        QVERIFY(QFile::remove(f.path(QStringLiteral("ggml-base.bin"))));
        f.manager->refreshModelStates();
        QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::notDownloaded());
        QCOMPARE(f.manager->property("modelStates").toMap().value(QStringLiteral("base")).toMap().value(QStringLiteral("state")),
                 QVariant(QStringLiteral("notDownloaded")));
    }

    void idsOutsideTheCatalogNeverFormAPath_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("victim"); // a file the id would reach, relative to the folder above Models
        QTest::newRow("climbs out") << "x/../../victim" << "victim.bin";
        QTest::newRow("absolute") << "/../../victim" << "victim.bin";
        QTest::newRow("other letter case") << "Base" << "Models/ggml-Base.bin";
        QTest::newRow("listed form, not listed") << "large-v3-q8_0" << "Models/ggml-large-v3-q8_0.bin";
        QTest::newRow("empty") << "" << "Models/ggml-.bin";
    }

    void idsOutsideTheCatalogNeverFormAPath()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, victim);
        Fixture f;
        // The folder "ggml-x" makes "ggml-x/../../victim.bin" a real path to a file outside the models folder.
        QVERIFY(QDir(f.modelsDir()).mkpath(QStringLiteral("ggml-x")));
        QVERIFY(QDir(f.modelsDir()).mkpath(QStringLiteral("ggml-")));
        const QString victimPath = f.root.filePath(victim);
        QFile file(victimPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QVERIFY(!f.manager->modelURL(modelId));
        QVERIFY(!f.manager->isModelDownloaded(modelId));
        QString error;
        QVERIFY(!f.manager->deleteModel(modelId, &error));
        QCOMPARE(error, WhisperError(WhisperError::Code::modelNotFound).localizedDescription());
        QCOMPARE(failure(f.manager->loadModel(modelId)), QStringLiteral("modelNotFound"));
        QVERIFY(QFile::exists(victimPath));
        QVERIFY(!f.manager->modelStates().contains(modelId));
    }

    void deleting()
    {
        Fixture f;
        f.placeFile(QStringLiteral("ggml-tiny.bin"));
        f.manager->refreshModelStates();
        {
            StdoutCapture capture;
            QVERIFY(f.manager->deleteModel(QStringLiteral("tiny")));
            QVERIFY(f.manager->deleteModel(WhisperModelType::small)); // no file: still marked and logged
            QCOMPARE(capture.lines(), (QStringList{QStringLiteral("[WhisperManager] Deleted model: tiny"),
                                                   QStringLiteral("[WhisperManager] Deleted model: small")}));
        }
        QVERIFY(!QFile::exists(f.path(QStringLiteral("ggml-tiny.bin"))));
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), ModelDownloadState::notDownloaded());

        // A file that cannot be removed (a folder in its place): refused, nothing changes, nothing logged.
        QVERIFY(QDir(f.modelsDir()).mkpath(QStringLiteral("ggml-base.bin/inside")));
        f.manager->refreshModelStates();
        StdoutCapture capture;
        QString error;
        QVERIFY(!f.manager->deleteModel(QStringLiteral("base"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(f.manager->state(QStringLiteral("base")), ModelDownloadState::downloaded());
        QCOMPARE(capture.lines(), QStringList());
    }

    void loadingAndUnloading()
    {
        Fixture f;
        {
            StdoutCapture capture;
            QCOMPARE(failure(f.manager->loadModel(QStringLiteral("base"))), QStringLiteral("modelNotFound"));
            QCOMPARE(capture.lines(), QStringList{QStringLiteral("[WhisperManager] loadModel requested for base")});
        }

        f.placeFile(QStringLiteral("ggml-base.bin"));
        QSignalSpy loadedChanges(f.manager.get(), &WhisperManager::isModelLoadedChanged);
        {
            StdoutCapture capture;
            const QFuture<void> load = f.manager->loadModel(WhisperModelType::base);
            QVERIFY(settle(load));
            QCOMPARE(failure(load), QString());
            QCOMPARE(withoutEngineLines(capture.lines()),
                     (QStringList{QStringLiteral("[WhisperManager] loadModel requested for base"),
                                  QStringLiteral("[WhisperManager] unloadModel called. Context exists: false"),
                                  QStringLiteral("[WhisperManager] Loaded model: Base")}));
        }
        QCOMPARE(f.manager->selectedModelId(), QStringLiteral("base"));
        QVERIFY(f.manager->isModelLoaded());
        QCOMPARE(loadedChanges.size(), 1);

        // Deleting the loaded model's file keeps it loaded and usable.
        QVERIFY(f.manager->deleteModel(QStringLiteral("base")));
        QVERIFY(f.manager->isModelLoaded());
        const QFuture<QString> text = f.manager->transcribe(QList<float>(16000, 0.f));
        QVERIFY(QTest::qWaitFor([&] { return text.isFinished(); }, hangGuardMs));
        QCOMPARE(text.result(), QStringLiteral("Planned text."));
        {
            // Streaming sets the language first, then starts on the engine.
            StdoutCapture capture;
            const QFuture<void> started = f.manager->startStreaming(QStringLiteral("de"), [](const TranscriptionSegment&) { });
            QVERIFY(settle(started));
            QVERIFY(settle(f.manager->stopStreaming()));
            const QStringList lines = capture.lines();
            QVERIFY2(lines.indexOf(QStringLiteral("[WhisperContext] Language set to: de")) == 0, qPrintable(lines.join('|')));
            QVERIFY2(lines.size() >= 2, qPrintable(lines.join('|')));
        }

        {
            StdoutCapture capture;
            f.manager->unloadModel();
            f.manager->unloadModel();
            QCOMPARE(withoutEngineLines(capture.lines()),
                     (QStringList{QStringLiteral("[WhisperManager] unloadModel called. Context exists: true"),
                                  QStringLiteral("[WhisperManager] unloadModel called. Context exists: false")}));
        }
        QVERIFY(!f.manager->isModelLoaded());
        QCOMPARE(f.manager->selectedModelId(), QStringLiteral("base"));
        QVERIFY(QTest::qWaitFor([&] { return f.freed->load() == 1; }, hangGuardMs));
    }

    void failedLoadKeepsTheEmptyEngine()
    {
        Fixture f;
        f.placeFile(QStringLiteral("ggml-tiny.bin"));
        f.plans = {Plan{Recognizer::LoadResult::modelUnreadable, {}, {}}};
        const QFuture<void> load = f.manager->loadModel(QStringLiteral("tiny"));
        QVERIFY(settle(load));
        QCOMPARE(failure(load), QStringLiteral("engine:modelLoadFailed"));
        QVERIFY(!f.manager->isModelLoaded());
        QCOMPARE(f.manager->selectedModelId(), QStringLiteral("small-q8_0"));

        StdoutCapture capture;
        const QFuture<QString> text = f.manager->transcribe(QList<float>(16000, 0.f));
        QVERIFY(QTest::qWaitFor([&] { return text.isFinished(); }, hangGuardMs));
        QCOMPARE(text.result(), QString());
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("[WhisperContext] Cannot transcribe: model not loaded")});
    }

    void damagedFileIsNotLoadedAgainUntilItChanges_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("file rewritten") << false;
        QTest::newRow("model deleted, file placed again") << true;
    }

    void damagedFileIsNotLoadedAgainUntilItChanges()
    {
        QFETCH(bool, deleted);
        Fixture f;
        f.placeFile(QStringLiteral("ggml-tiny.bin"));
        f.plans = {Plan{Recognizer::LoadResult::modelUnreadable, {}, {}}};
        QVERIFY(settle(f.manager->loadModel(QStringLiteral("tiny"))));
        const ModelDownloadState failed = ModelDownloadState::failed(
            QStringLiteral("Failed to load whisper model. The file may be damaged: download the model again."));
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), failed);
        f.manager->refreshModelStates();
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), failed);

        // Engines beyond the plans load: a second failure means no engine saw the file.
        StdoutCapture capture;
        const QFuture<void> again = f.manager->loadModel(QStringLiteral("tiny"));
        QVERIFY(settle(again));
        QCOMPARE(failure(again), QStringLiteral("engine:modelLoadFailed"));
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("[WhisperManager] loadModel requested for tiny")});
        QVERIFY(!f.manager->isModelLoaded());

        if (deleted) {
            QVERIFY(f.manager->deleteModel(QStringLiteral("tiny")));
            f.placeFile(QStringLiteral("ggml-tiny.bin"));
        } else {
            QFile file(f.path(QStringLiteral("ggml-tiny.bin")));
            QVERIFY(file.open(QIODevice::Append));
            file.write(" and more");
        }
        f.manager->refreshModelStates();
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), ModelDownloadState::downloaded());
        const QFuture<void> fresh = f.manager->loadModel(QStringLiteral("tiny"));
        QVERIFY(settle(fresh));
        QCOMPARE(failure(fresh), QString());
        QVERIFY(f.manager->isModelLoaded());
    }

    void lackOfMemoryIsNotTakenForADamagedFile_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::newRow("no memory for the decoding state") << Plan{Recognizer::LoadResult::outOfMemory, {}, {}};
        QTest::newRow("std::bad_alloc") << Plan{Recognizer::LoadResult::loaded, {}, std::make_exception_ptr(std::bad_alloc())};
    }

    void lackOfMemoryIsNotTakenForADamagedFile()
    {
        QFETCH(Plan, plan);
        Fixture f;
        f.placeFile(QStringLiteral("ggml-tiny.bin"));
        f.manager->refreshModelStates();
        f.plans = {plan};
        const QFuture<void> load = f.manager->loadModel(QStringLiteral("tiny"));
        QVERIFY(settle(load));
        QCOMPARE(failure(load), QStringLiteral("engine:outOfMemory"));
        QVERIFY(!f.manager->isModelLoaded());
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), ModelDownloadState::downloaded());
        f.manager->refreshModelStates();
        QCOMPARE(f.manager->state(QStringLiteral("tiny")), ModelDownloadState::downloaded());

        // The next load gives the same file to a new engine, which loads it.
        const QFuture<void> again = f.manager->loadModel(QStringLiteral("tiny"));
        QVERIFY(settle(again));
        QCOMPARE(failure(again), QString());
        QVERIFY(f.manager->isModelLoaded());
    }

    void onlyTheLatestLoadCounts_data()
    {
        QTest::addColumn<bool>("firstLoads");
        QTest::addColumn<bool>("secondLoads");
        QTest::addColumn<bool>("firstFinishesLast");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("selected");
        QTest::newRow("both load, in order") << true << true << false << true << "base";
        QTest::newRow("both load, the older last") << true << true << true << true << "base";
        QTest::newRow("newer fails, the older loads last") << true << false << true << false << "small-q8_0";
        QTest::newRow("newer fails, in order") << true << false << false << false << "tiny";
        QTest::newRow("older fails last") << false << true << true << true << "base";
    }

    void onlyTheLatestLoadCounts()
    {
        QFETCH(bool, firstLoads);
        QFETCH(bool, secondLoads);
        QFETCH(bool, firstFinishesLast);
        QFETCH(bool, loaded);
        QFETCH(QString, selected);
        Fixture f;
        f.placeFile(QStringLiteral("ggml-tiny.bin"));
        f.placeFile(QStringLiteral("ggml-base.bin"));
        const auto result = [](bool loads) {
            return loads ? Recognizer::LoadResult::loaded : Recognizer::LoadResult::modelUnreadable;
        };
        auto gate = std::make_shared<QSemaphore>();
        f.plans = {Plan{result(firstLoads), firstFinishesLast ? gate : nullptr, {}}, Plan{result(secondLoads), {}, {}}};

        const QFuture<void> first = f.manager->loadModel(QStringLiteral("tiny"));
        if (!firstFinishesLast)
            QVERIFY(settle(first));
        const QFuture<void> second = f.manager->loadModel(QStringLiteral("base"));
        QVERIFY(settle(second));
        gate->release();
        QVERIFY(settle(first));
        QTest::qWait(20); // any late continuation has run

        QCOMPARE(f.manager->isModelLoaded(), loaded);
        QCOMPARE(f.manager->selectedModelId(), selected);
        QCOMPARE(failure(second), secondLoads ? QString() : QStringLiteral("engine:modelLoadFailed"));
        if (firstFinishesLast)
            QCOMPARE(failure(first), QString()); // overtaken: dropped without effect
        // The overtaken engine's model, when it had one, is freed.
        if (firstLoads)
            QVERIFY(QTest::qWaitFor([&] { return f.freed->load() == 1; }, hangGuardMs));
    }

    void unloadOvertakesARunningLoad()
    {
        Fixture f;
        f.placeFile(QStringLiteral("ggml-tiny.bin"));
        auto gate = std::make_shared<QSemaphore>();
        f.plans = {Plan{Recognizer::LoadResult::loaded, gate, {}}};
        const QFuture<void> load = f.manager->loadModel(QStringLiteral("tiny"));
        f.manager->unloadModel();
        gate->release();
        QVERIFY(settle(load));
        QTest::qWait(20);
        QVERIFY(!f.manager->isModelLoaded());
        QCOMPARE(f.manager->selectedModelId(), QStringLiteral("small-q8_0"));
        QVERIFY(QTest::qWaitFor([&] { return f.freed->load() == 1; }, hangGuardMs));
    }

    void engineWorkThatOutlivesTheServiceIsDropped_data()
    {
        QTest::addColumn<bool>("streaming");
        QTest::newRow("a load") << false;
        QTest::newRow("a streaming start behind the load") << true;
    }

    // Engines finish on their own threads, also after the service that started the work is gone:
    // what the service would have done on the main thread is left undone, and its futures end.
    void engineWorkThatOutlivesTheServiceIsDropped()
    {
        QFETCH(bool, streaming);
        Fixture f;
        f.placeFile(QStringLiteral("ggml-tiny.bin"));
        auto gate = std::make_shared<QSemaphore>();
        f.plans = {Plan{Recognizer::LoadResult::loaded, gate, {}}};
        const QFuture<void> load = f.manager->loadModel(QStringLiteral("tiny"));
        QFuture<void> started;
        if (streaming)
            started = f.manager->startStreaming(QStringLiteral("en"), [](const TranscriptionSegment&) {});
        f.manager.reset();
        gate->release();
        QVERIFY(settle(load));
        QVERIFY(load.isCanceled());
        if (streaming) {
            QVERIFY(settle(started));
            QVERIFY(started.isCanceled());
        }
        QTest::qWait(20); // anything still queued for the main thread has run
        QVERIFY(QTest::qWaitFor([&] { return f.freed->load() == 1; }, hangGuardMs));
    }

    void callsWithoutAnEngineDoNothing()
    {
        Fixture f;
        StdoutCapture capture;
        QVERIFY(f.manager->setLanguage(QStringLiteral("de")).isFinished());
        QVERIFY(f.manager->setCustomDictionary({QStringLiteral("Parlova")}).isFinished());
        bool called = false;
        QVERIFY(f.manager->startStreaming(QStringLiteral("en"), [&](const TranscriptionSegment&) { called = true; })
                    .isFinished());
        QVERIFY(f.manager->addStreamingSamples(QList<float>(48000, 0.f)).isFinished());
        QVERIFY(f.manager->stopStreaming().isFinished());
        const QFuture<QString> text = f.manager->transcribe(QList<float>(16000, 0.f));
        QVERIFY(text.isFinished());
        QCOMPARE(text.result(), QString());
        QVERIFY(!called);
        QCOMPARE(capture.lines(), QStringList());
    }

    void engineModelTypes()
    {
        QStringList ids, names;
        for (WhisperModelType type : allWhisperModelTypes) {
            ids.append(id(type));
            names.append(displayName(type));
        }
        QCOMPARE(ids, (QStringList{"tiny", "base", "small", "medium"}));
        QCOMPARE(names, (QStringList{"Tiny", "Base", "Small", "Medium"}));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestWhisperManager)
#include "tst_whispermanager.moc"

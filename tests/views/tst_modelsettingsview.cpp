// The settings' Model tab over the real AppState and model service: a temporary models folder, a
// loopback model repository and engines with a stand-in recognizer. Clicks go through the window, so
// a control that is hidden or covered fails the test as it would fail the user.
//
// PARLOVA_VIEW_SHOTS=<folder> saves a picture of the tab in several states there.
#include "Core/AppState.h"
#include "Core/WhisperContext.h"
#include "LoopbackHttpServer.h"
#include "Managers/HotkeyManager.h"
#include "Models/ModelCatalog.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeProcessInfo.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "ScriptedRecognizer.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TestModelFiles.h"
#include "ViewHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {

const QString repositoryPath = QStringLiteral("/models/whisper.cpp/resolve/main/");

// One models folder, one repository, the app state over both and the tab in a window.
struct Fixture {
    QTemporaryDir root;
    LoopbackHttpServer server;
    MemoryUserDefaults defaults;
    // Made once this store is installed: the hotkey service reads its combination from it.
    std::unique_ptr<HotkeyManager> hotkeys;
    Recognizer::LoadResult loadResult = Recognizer::LoadResult::loaded;
    std::unique_ptr<AppState> appState;
    ViewHarness harness;

    Fixture()
    {
        UserDefaults::setStandard(&defaults);
        hotkeys = std::make_unique<HotkeyManager>(std::make_unique<FakeGlobalHotkey>());
        HotkeyManager::setShared(hotkeys.get());
        auto* manager = new WhisperManager(modelsDir(), QUrl(server.baseUrl().toString() + repositoryPath.mid(1)), [this] {
            auto recognizer = std::make_unique<ScriptedRecognizer>();
            recognizer->setLoadResult(loadResult);
            return WhisperContext::create(std::move(recognizer), std::make_unique<FakeProcessInfo>());
        });
        manager->setFileExpectations(anyModelFile);
        appState = std::make_unique<AppState>(defaults, manager);
    }

    ~Fixture()
    {
        harness.close();
        appState.reset();
        HotkeyManager::setShared(nullptr);
        hotkeys.reset();
        UserDefaults::setStandard(nullptr);
    }

    WhisperManager* manager() const { return appState->whisperManager(); }
    QString modelsDir() const { return root.filePath(QStringLiteral("Models")); }
    QString modelFile(const QString& modelId) const
    {
        return modelsDir() + QStringLiteral("/ggml-") + modelId + QStringLiteral(".bin");
    }

    // Puts the model's file in place as if it had been downloaded before.
    void placeModel(const QString& modelId)
    {
        QDir().mkpath(modelsDir());
        QFile file(modelFile(modelId));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ggml");
    }

    void serve(const QString& modelId, const LoopbackHttpServer::Response& response)
    {
        server.setResponse(repositoryPath + QStringLiteral("ggml-") + modelId + QStringLiteral(".bin"), response);
    }

    // Serves a body that stops after the first chunk for longer than any test runs, so that the download
    // stays at that fraction.
    void serveStalled(const QString& modelId, qint64 size, qint64 firstChunk)
    {
        serve(modelId, {200, ggmlBody(size), true, -1, firstChunk, 60000, 250});
    }

    bool settle(const QString& modelId) const
    {
        return QTest::qWaitFor([&] { return !manager()->state(modelId).isDownloading(); }, hangGuardMs);
    }

    QQuickItem* show() { return harness.show(QStringLiteral("Views/ModelSettingsView.qml"), appState.get(), {620, 1900}); }

    void saveShot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("PARLOVA_VIEW_SHOTS");
        if (folder.isEmpty() || !harness.window())
            return;
        QQuickTest::qWaitForPolish(harness.window());
        harness.window()->grabWindow().save(folder + QStringLiteral("/model-") + name + QStringLiteral(".png"));
    }
};

QQuickItem* group(QQuickItem* tab, const QString& size)
{
    return ViewHarness::find(tab, QStringLiteral("group_") + size);
}

// The size groups that are open.
QStringList openGroups(QQuickItem* tab)
{
    QStringList open;
    for (const QString& size : QStringList{"tiny", "base", "small", "medium", "large-v2", "large-v3", "large-v3-turbo"}) {
        const QQuickItem* g = group(tab, size);
        if (!g)
            open.append(QStringLiteral("<no group ") + size + QStringLiteral(">"));
        else if (g->property("expanded").toBool())
            open.append(size);
    }
    return open;
}

// The catalog rows that are built, top to bottom, by model id.
QStringList shownRows(QQuickItem* tab)
{
    QList<QQuickItem*> rows;
    for (QQuickItem* item : ViewHarness::descendants(tab)) {
        if (item->objectName().startsWith(QStringLiteral("row_")) && ViewHarness::isShown(item))
            rows.append(item);
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    QStringList ids;
    for (QQuickItem* row : rows)
        ids.append(row->objectName().mid(4));
    return ids;
}

QQuickItem* row(QQuickItem* tab, const QString& modelId)
{
    return ViewHarness::find(tab, QStringLiteral("row_") + modelId);
}

// The one action control a row shows.
QString shownAction(QQuickItem* catalogRow)
{
    QStringList visible;
    for (const QString& name : QStringList{"downloadButton", "progress", "retryButton", "downloadedActions"}) {
        if (ViewHarness::isShown(ViewHarness::find(catalogRow, name)))
            visible.append(name);
    }
    return visible.join(QLatin1Char('+'));
}

QQuickItem* presetRow(QQuickItem* tab, const QString& preset)
{
    return ViewHarness::find(tab, QStringLiteral("preset_") + preset);
}

// The entries of a preset menu's two sections, by model id, in the order shown.
QStringList menuEntries(QQuickItem* preset, const QString& prefix)
{
    QList<QQuickItem*> entries;
    for (QQuickItem* item : ViewHarness::descendants(preset)) {
        if (item->objectName().startsWith(prefix) && item->isVisible())
            entries.append(item);
    }
    std::sort(entries.begin(), entries.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QStringList ids;
    for (QQuickItem* entry : entries)
        ids.append(entry->objectName().mid(prefix.size()));
    return ids;
}

QStringList catalogIds(const QList<WhisperModelInfo>& models)
{
    QStringList ids;
    for (const WhisperModelInfo& info : models)
        ids.append(info.id);
    return ids;
}

} // namespace

class TestModelSettingsView : public QObject {
    Q_OBJECT

private slots:
    void aNewTabShowsTheQuantizedCategoryWithEveryGroupClosed();
    void groupsListTheCategorysEntriesInCatalogOrder_data();
    void groupsListTheCategorysEntriesInCatalogOrder();
    void groupsOpenOneAtATimeAndStayOpenAcrossCategories();
    void eachRowShowsItsModelState_data();
    void eachRowShowsItsModelState();
    void percentOfAFraction_data();
    void percentOfAFraction();
    void downloadSelectAndDeleteReachTheModelService();
    void retryStartsTheFailedDownloadAgain();
    void aFailedSelectShowsTheFailedFile();
    void presetMenusSplitTheCatalogByDownloadState_data();
    void presetMenusSplitTheCatalogByDownloadState();
    void presetLabelsReadTheAssignments_data();
    void presetLabelsReadTheAssignments();
    void choosingAModelAssignsItToThatPresetOnly();
};

void TestModelSettingsView::aNewTabShowsTheQuantizedCategoryWithEveryGroupClosed()
{
    Fixture f;
    QQuickItem* tab = f.show();
    QVERIFY(tab);

    QCOMPARE(tab->property("selectedCategory").toString(), QStringLiteral("Quantized"));
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(tab, QStringLiteral("categoryDescription"))),
             QStringLiteral("Compressed models that are 50-65% smaller with minimal quality loss. Great for limited storage."));
    QCOMPARE(openGroups(tab), QStringList());
    QCOMPARE(shownRows(tab), QStringList());
    // Every size has quantized entries, so all seven groups are there.
    const QList<QPair<QString, QString>> counts{{"tiny", "4 models"},     {"base", "4 models"},
                                                {"small", "4 models"},    {"medium", "4 models"},
                                                {"large-v2", "2 models"}, {"large-v3", "1 models"},
                                                {"large-v3-turbo", "2 models"}};
    for (const auto& [size, count] : counts) {
        QVERIFY2(ViewHarness::isShown(group(tab, size)), qPrintable(size));
        QCOMPARE(ViewHarness::textOf(ViewHarness::find(group(tab, size), QStringLiteral("groupCount"))), count);
    }
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(tab, QStringLiteral("modelsFolder"))), f.modelsDir());
    f.saveShot(QStringLiteral("new"));
}

void TestModelSettingsView::groupsListTheCategorysEntriesInCatalogOrder_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("quantized tiny") << "Quantized" << "tiny"
                                    << QStringList{"tiny-q5_1", "tiny-q8_0", "tiny.en-q5_1", "tiny.en-q8_0"};
    QTest::newRow("quantized large-v3 has no q8_0") << "Quantized" << "large-v3" << QStringList{"large-v3-q5_0"};
    QTest::newRow("quantized large-v3-turbo")
        << "Quantized" << "large-v3-turbo" << QStringList{"large-v3-turbo-q5_0", "large-v3-turbo-q8_0"};
    QTest::newRow("full small") << "Full" << "small" << QStringList{"small"};
    QTest::newRow("full large-v3-turbo") << "Full" << "large-v3-turbo" << QStringList{"large-v3-turbo"};
}

void TestModelSettingsView::groupsListTheCategorysEntriesInCatalogOrder()
{
    QFETCH(QString, category);
    QFETCH(QString, size);
    QFETCH(QStringList, rows);

    Fixture f;
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    QVERIFY(ViewHarness::click(ViewHarness::find(tab, QStringLiteral("category_") + category)));
    QCOMPARE(tab->property("selectedCategory").toString(), category);

    QVERIFY(ViewHarness::click(ViewHarness::find(group(tab, size), QStringLiteral("groupLabel"))));
    QCOMPARE(openGroups(tab), QStringList{size});
    QTRY_COMPARE(shownRows(tab), rows);
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(group(tab, size), QStringLiteral("groupCount"))),
             QString::number(rows.size()) + QStringLiteral(" models"));
    for (const QString& id : rows) {
        const std::optional<WhisperModelInfo> info = ModelCatalog::model(id);
        QCOMPARE(ViewHarness::textOf(ViewHarness::find(row(tab, id), QStringLiteral("displayName"))), info->displayName);
        QCOMPARE(ViewHarness::textOf(ViewHarness::find(row(tab, id), QStringLiteral("fileSize"))), info->fileSizeFormatted());
    }
}

void TestModelSettingsView::groupsOpenOneAtATimeAndStayOpenAcrossCategories()
{
    Fixture f;
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    auto label = [&](const QString& size) { return ViewHarness::find(group(tab, size), QStringLiteral("groupLabel")); };

    QVERIFY(ViewHarness::click(label(QStringLiteral("small"))));
    QCOMPARE(openGroups(tab), QStringList{"small"});
    QVERIFY(ViewHarness::click(label(QStringLiteral("tiny"))));
    QCOMPARE(openGroups(tab), QStringList{"tiny"});
    QTRY_COMPARE(shownRows(tab).size(), 4);
    QVERIFY(ViewHarness::click(label(QStringLiteral("tiny"))));
    QCOMPARE(openGroups(tab), QStringList());
    QTRY_COMPARE(shownRows(tab), QStringList());

    // The open size follows into the other category.
    QVERIFY(ViewHarness::click(label(QStringLiteral("small"))));
    QVERIFY(ViewHarness::click(ViewHarness::find(tab, QStringLiteral("category_Full"))));
    QCOMPARE(openGroups(tab), QStringList{"small"});
    QTRY_COMPARE(shownRows(tab), QStringList{"small"});
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(group(tab, QStringLiteral("small")), QStringLiteral("groupCount"))), QStringLiteral("1 models"));
    QVERIFY(ViewHarness::click(ViewHarness::find(tab, QStringLiteral("category_Quantized"))));
    QTRY_COMPARE(shownRows(tab), (QStringList{"small-q5_1", "small-q8_0", "small.en-q5_1", "small.en-q8_0"}));
}

void TestModelSettingsView::eachRowShowsItsModelState_data()
{
    QTest::addColumn<QString>("modelId");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("selectOffered");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("marked");

    QTest::newRow("not downloaded") << "base-q5_1" << "" << "downloadButton" << false << "" << false;
    QTest::newRow("downloading") << "base-q5_1" << "stalled" << "progress" << false << "42%" << false;
    QTest::newRow("failed") << "base-q5_1" << "missing" << "retryButton" << false << "" << false;
    QTest::newRow("downloaded") << "base-q5_1" << "file" << "downloadedActions" << true << "" << false;
    // The service's initial selection is marked before anything is loaded or downloaded.
    QTest::newRow("selected, not downloaded") << "small-q8_0" << "" << "downloadButton" << false << "" << true;
    QTest::newRow("selected, downloaded") << "small-q8_0" << "file" << "downloadedActions" << false << "" << true;
}

void TestModelSettingsView::eachRowShowsItsModelState()
{
    QFETCH(QString, modelId);
    QFETCH(QString, setUp);
    QFETCH(QString, action);
    QFETCH(bool, selectOffered);
    QFETCH(QString, percent);
    QFETCH(bool, marked);

    Fixture f;
    if (setUp == QLatin1String("file")) {
        f.placeModel(modelId);
        f.manager()->refreshModelStates();
    } else if (setUp == QLatin1String("stalled")) {
        f.serveStalled(modelId, 100000, 42000);
        f.manager()->downloadModel(modelId);
        QTRY_COMPARE(f.manager()->progressOf(modelId), 0.42);
    } else if (setUp == QLatin1String("missing")) {
        f.manager()->downloadModel(modelId); // the repository answers 404
        QVERIFY(f.settle(modelId));
        QCOMPARE(f.manager()->stateOf(modelId), QStringLiteral("failed"));
    }
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    const QString size = ModelCatalog::model(modelId)->size == ModelSize::base ? QStringLiteral("base") : QStringLiteral("small");
    QVERIFY(ViewHarness::click(ViewHarness::find(group(tab, size), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(ViewHarness::isShown(row(tab, modelId)));
    QQuickItem* r = row(tab, modelId);

    QCOMPARE(shownAction(r), action);
    if (action == QLatin1String("downloadedActions")) {
        QCOMPARE(ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("selectButton"))), selectOffered);
        QVERIFY(ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("deleteButton"))));
    }
    if (!percent.isEmpty())
        QCOMPARE(ViewHarness::textOf(ViewHarness::find(r, QStringLiteral("percentText"))), percent);
    QCOMPARE(ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("selectedMark"))), marked);
    QCOMPARE(r->property("color").value<QColor>().alpha() > 0, marked);
    f.saveShot(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-")).replace(QLatin1Char(' '), QLatin1Char('-')));
}

void TestModelSettingsView::percentOfAFraction_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("percent");

    QTest::newRow("start") << 0.0 << 0;
    QTest::newRow("truncated, not rounded") << 0.999 << 99;
    QTest::newRow("half") << 0.5 << 50;
    QTest::newRow("done") << 1.0 << 100;
    QTest::newRow("not a number") << std::nan("") << 0;
    QTest::newRow("infinite") << HUGE_VAL << 0;
    QTest::newRow("unknown total") << -0.25 << 0;
    QTest::newRow("more than reported") << 1.5 << 100;
}

void TestModelSettingsView::percentOfAFraction()
{
    QFETCH(double, fraction);
    QFETCH(int, percent);

    Fixture f;
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    QVERIFY(ViewHarness::click(ViewHarness::find(group(tab, QStringLiteral("tiny")), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(row(tab, QStringLiteral("tiny-q5_1")));
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(row(tab, QStringLiteral("tiny-q5_1")), "percent", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, fraction)));
    QCOMPARE(result.toInt(), percent);
}

void TestModelSettingsView::downloadSelectAndDeleteReachTheModelService()
{
    Fixture f;
    const QString id = QStringLiteral("base-q8_0");
    f.serve(id, {200, ggmlBody(64 * 1024), true, -1, 16 * 1024, 20});
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    QVERIFY(ViewHarness::click(ViewHarness::find(group(tab, QStringLiteral("base")), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(ViewHarness::isShown(row(tab, id)));
    QQuickItem* r = row(tab, id);

    QVERIFY(ViewHarness::click(ViewHarness::find(r, QStringLiteral("downloadButton"))));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("downloading"));
    QCOMPARE(shownAction(r), QStringLiteral("progress"));
    QVERIFY(f.settle(id));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("downloaded"));
    QVERIFY(QFile::exists(f.modelFile(id)));
    QTRY_COMPARE(shownAction(r), QStringLiteral("downloadedActions"));
    QVERIFY(!ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("selectedMark"))));

    // Select loads the model and the selected mark moves to this row.
    QVERIFY(ViewHarness::click(ViewHarness::find(r, QStringLiteral("selectButton"))));
    QTRY_COMPARE(f.manager()->selectedModelId(), id);
    QVERIFY(f.manager()->isModelLoaded());
    QTRY_VERIFY(ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("selectedMark"))));
    QVERIFY(!ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("selectButton"))));
    QVERIFY(ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("deleteButton"))));
    f.saveShot(QStringLiteral("selected"));

    // Delete removes the file at once; the model stays selected and the row offers the download again.
    QVERIFY(ViewHarness::click(ViewHarness::find(r, QStringLiteral("deleteButton"))));
    QVERIFY(!QFile::exists(f.modelFile(id)));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("notDownloaded"));
    QTRY_COMPARE(shownAction(r), QStringLiteral("downloadButton"));
    QVERIFY(ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("selectedMark"))));
    QCOMPARE(f.manager()->selectedModelId(), id);
}

void TestModelSettingsView::retryStartsTheFailedDownloadAgain()
{
    Fixture f;
    const QString id = QStringLiteral("tiny.en-q5_1");
    f.manager()->downloadModel(id); // the repository does not have it yet: 404
    QVERIFY(f.settle(id));
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    QVERIFY(ViewHarness::click(ViewHarness::find(group(tab, QStringLiteral("tiny")), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(ViewHarness::isShown(row(tab, id)));
    QQuickItem* r = row(tab, id);
    QCOMPARE(shownAction(r), QStringLiteral("retryButton"));
    QVERIFY(ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("englishBadge"))));

    f.serve(id, {200, ggmlBody(8 * 1024)});
    QVERIFY(ViewHarness::click(ViewHarness::find(r, QStringLiteral("retryButton"))));
    QVERIFY(f.settle(id));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("downloaded"));
    QTRY_COMPARE(shownAction(r), QStringLiteral("downloadedActions"));
}

void TestModelSettingsView::aFailedSelectShowsTheFailedFile()
{
    Fixture f;
    f.loadResult = Recognizer::LoadResult::modelUnreadable;
    const QString id = QStringLiteral("tiny-q8_0");
    f.placeModel(id);
    f.manager()->refreshModelStates();
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    QVERIFY(ViewHarness::click(ViewHarness::find(group(tab, QStringLiteral("tiny")), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(ViewHarness::isShown(row(tab, id)));
    QQuickItem* r = row(tab, id);

    QQuickItem* reason = ViewHarness::find(r, QStringLiteral("failureReason"));
    QVERIFY(reason);
    QVERIFY(!ViewHarness::isShown(reason));

    // The file that cannot be loaded shows as failed, with the reason and the way to get it again.
    QVERIFY(ViewHarness::click(ViewHarness::find(r, QStringLiteral("selectButton"))));
    QTRY_COMPARE(shownAction(r), QStringLiteral("retryButton"));
    QVERIFY(ViewHarness::isShown(reason));
    QCOMPARE(reason->property("text").toString(),
             QStringLiteral("Failed to load whisper model. The file may be damaged: download the model again."));
    QCOMPARE(f.manager()->selectedModelId(), QStringLiteral("small-q8_0"));
    QVERIFY(!f.manager()->isModelLoaded());
    QVERIFY(!ViewHarness::isShown(ViewHarness::find(r, QStringLiteral("selectedMark"))));

    // Retry downloads the file again; the new file is the model.
    f.loadResult = Recognizer::LoadResult::loaded;
    f.serve(id, {200, ggmlBody(8 * 1024)});
    QVERIFY(ViewHarness::click(ViewHarness::find(r, QStringLiteral("retryButton"))));
    QVERIFY(f.settle(id));
    QTRY_COMPARE(shownAction(r), QStringLiteral("downloadedActions"));
    QVERIFY(!ViewHarness::isShown(reason));
}

void TestModelSettingsView::presetMenusSplitTheCatalogByDownloadState_data()
{
    QTest::addColumn<QStringList>("downloaded");

    QTest::newRow("nothing downloaded") << QStringList();
    QTest::newRow("some downloaded") << QStringList{"medium-q5_0", "base"};
    QTest::newRow("everything downloaded") << catalogIds(ModelCatalog::allModels());
}

void TestModelSettingsView::presetMenusSplitTheCatalogByDownloadState()
{
    QFETCH(QStringList, downloaded);

    Fixture f;
    for (const QString& id : downloaded)
        f.placeModel(id);
    f.manager()->refreshModelStates();
    // A download that runs and one that failed are listed as not downloaded.
    const bool room = downloaded.size() < ModelCatalog::allModels().size();
    if (room) {
        f.serveStalled(QStringLiteral("large-v2"), 100000, 10000);
        f.manager()->downloadModel(QStringLiteral("large-v2"));
        f.manager()->downloadModel(QStringLiteral("tiny")); // 404
        QVERIFY(f.settle(QStringLiteral("tiny")));
        QCOMPARE(f.manager()->stateOf(QStringLiteral("tiny")), QStringLiteral("failed"));
        QCOMPARE(f.manager()->stateOf(QStringLiteral("large-v2")), QStringLiteral("downloading"));
    }
    QQuickItem* tab = f.show();
    QVERIFY(tab);

    QStringList expectedDownloaded;
    QStringList expectedPending;
    for (const WhisperModelInfo& info : ModelCatalog::allModels())
        (downloaded.contains(info.id) ? expectedDownloaded : expectedPending).append(info.id);

    for (const QString& preset : QStringList{"Small", "Medium", "Large"}) {
        QQuickItem* p = presetRow(tab, preset);
        QVERIFY(ViewHarness::click(ViewHarness::find(p, QStringLiteral("menuButton"))));
        QQuickItem* empty = ViewHarness::find(p, QStringLiteral("noModelsEntry"));
        QTRY_COMPARE(empty->isVisible(), downloaded.isEmpty());
        QCOMPARE(ViewHarness::find(p, QStringLiteral("downloadedHeader"))->isVisible(), !downloaded.isEmpty());
        QVERIFY(ViewHarness::find(p, QStringLiteral("notDownloadedHeader"))->isVisible());
        QCOMPARE(menuEntries(p, QStringLiteral("assign_")), expectedDownloaded);
        QCOMPARE(menuEntries(p, QStringLiteral("pending_")), expectedPending);
        if (room) {
            QCOMPARE(ViewHarness::textOf(ViewHarness::find(p, QStringLiteral("pending_large-v2"))), QStringLiteral("Large V2 \u2022 3.0 GB"));
        }
        if (preset == QLatin1String("Medium"))
            f.saveShot(QStringLiteral("menu-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(ViewHarness::click(ViewHarness::find(p, QStringLiteral("menuButton"))));
        QTRY_VERIFY(!p->findChild<QObject*>(QStringLiteral("presetMenu"))->property("visible").toBool());
    }
}

void TestModelSettingsView::presetLabelsReadTheAssignments_data()
{
    QTest::addColumn<QString>("assignedToLarge");
    QTest::addColumn<QString>("largeLabel");

    QTest::newRow("defaults") << "" << "Small";
    QTest::newRow("assigned") << "large-v3-turbo" << "Large V3 Turbo";
    QTest::newRow("not in the catalog") << "large-v3-q8_0" << "Select";
}

void TestModelSettingsView::presetLabelsReadTheAssignments()
{
    QFETCH(QString, assignedToLarge);
    QFETCH(QString, largeLabel);

    Fixture f;
    if (!assignedToLarge.isEmpty())
        f.appState->setModelId(assignedToLarge, ModelPreset::large);
    f.placeModel(QStringLiteral("small"));
    f.placeModel(QStringLiteral("large-v3-turbo"));
    f.manager()->refreshModelStates();
    QQuickItem* tab = f.show();
    QVERIFY(tab);

    QCOMPARE(ViewHarness::textOf(ViewHarness::find(presetRow(tab, QStringLiteral("Small")), QStringLiteral("menuLabel"))), QStringLiteral("Base"));
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(presetRow(tab, QStringLiteral("Medium")), QStringLiteral("menuLabel"))), QStringLiteral("Small Q8"));
    QQuickItem* large = presetRow(tab, QStringLiteral("Large"));
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(large, QStringLiteral("menuLabel"))), largeLabel);
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(large, QStringLiteral("presetTrait"))), QStringLiteral("Accurate"));

    // The menu marks the assigned entry among the downloaded ones, and none for an id it does not know.
    QVERIFY(ViewHarness::click(ViewHarness::find(large, QStringLiteral("menuButton"))));
    QStringList marked;
    for (const QString& id : QStringList{"small", "large-v3-turbo"}) {
        QQuickItem* entry = ViewHarness::find(large, QStringLiteral("assign_") + id);
        QVERIFY(entry);
        if (ViewHarness::find(entry, QStringLiteral("assignedMark"))->isVisible())
            marked.append(id);
    }
    const QString expected = assignedToLarge.isEmpty() ? QStringLiteral("small") : assignedToLarge;
    QCOMPARE(marked, ModelCatalog::model(expected) ? QStringList{expected} : QStringList());
}

void TestModelSettingsView::choosingAModelAssignsItToThatPresetOnly()
{
    Fixture f;
    f.placeModel(QStringLiteral("medium-q5_0"));
    f.placeModel(QStringLiteral("base"));
    f.manager()->refreshModelStates();
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    const QString selectedPreset = f.appState->selectedModelRawValue();
    f.defaults.clearWriteCounts();

    QQuickItem* medium = presetRow(tab, QStringLiteral("Medium"));
    QVERIFY(ViewHarness::click(ViewHarness::find(medium, QStringLiteral("menuButton"))));
    QVERIFY(ViewHarness::click(ViewHarness::find(medium, QStringLiteral("assign_medium-q5_0"))));

    QCOMPARE(f.appState->modelId(ModelPreset::medium), QStringLiteral("medium-q5_0"));
    QCOMPARE(f.defaults.writeCount(QStringLiteral("parlova.presetMappings")), 1);
    QCOMPARE(f.defaults.object(QStringLiteral("parlova.presetMappings")).toMap().value(QStringLiteral("Medium")).toString(),
             QStringLiteral("medium-q5_0"));
    QTRY_VERIFY(!medium->findChild<QObject*>(QStringLiteral("presetMenu"))->property("visible").toBool());
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(medium, QStringLiteral("menuLabel"))), QStringLiteral("Medium Q5"));
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(presetRow(tab, QStringLiteral("Small")), QStringLiteral("menuLabel"))), QStringLiteral("Base"));
    QCOMPARE(ViewHarness::textOf(ViewHarness::find(presetRow(tab, QStringLiteral("Large")), QStringLiteral("menuLabel"))), QStringLiteral("Small"));

    // Nothing is loaded or downloaded, and the panel's preset stays.
    QCOMPARE(f.appState->selectedModelRawValue(), selectedPreset);
    QCOMPARE(f.manager()->selectedModelId(), QStringLiteral("small-q8_0"));
    QVERIFY(!f.manager()->isModelLoaded());
    QCOMPARE(f.manager()->stateOf(QStringLiteral("small-q8_0")), QStringLiteral("notDownloaded"));

    // The menu opened again marks the new assignment.
    QVERIFY(ViewHarness::click(ViewHarness::find(medium, QStringLiteral("menuButton"))));
    QTRY_VERIFY(ViewHarness::find(ViewHarness::find(medium, QStringLiteral("assign_medium-q5_0")), QStringLiteral("assignedMark"))->isVisible());
    QVERIFY(!ViewHarness::find(ViewHarness::find(medium, QStringLiteral("assign_base")), QStringLiteral("assignedMark"))->isVisible());
}

PARLOVA_TEST_MAIN(TestModelSettingsView)

#include "tst_modelsettingsview.moc"

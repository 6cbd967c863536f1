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

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QSet>
#include <QQuickItem>
#include <QQuickView>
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
    HotkeyManager hotkeys{std::make_unique<FakeGlobalHotkey>()};
    Recognizer::LoadResult loadResult = Recognizer::LoadResult::loaded;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<QQuickView> view;

    Fixture()
    {
        HotkeyManager::setShared(&hotkeys);
        UserDefaults::setStandard(&defaults);
        auto* manager = new WhisperManager(modelsDir(), QUrl(server.baseUrl().toString() + repositoryPath.mid(1)), [this] {
            auto recognizer = std::make_unique<ScriptedRecognizer>();
            recognizer->setLoadResult(loadResult);
            return WhisperContext::create(std::move(recognizer), std::make_unique<FakeProcessInfo>());
        });
        appState = std::make_unique<AppState>(defaults, manager);
    }

    ~Fixture()
    {
        view.reset();
        appState.reset();
        UserDefaults::setStandard(nullptr);
        HotkeyManager::setShared(nullptr);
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
        serve(modelId, {200, QByteArray(size, 'm'), true, -1, firstChunk, 60000, 250});
    }

    bool settle(const QString& modelId) const
    {
        return QTest::qWaitFor([&] { return !manager()->state(modelId).isDownloading(); }, 10000);
    }

    QQuickItem* show()
    {
        view = std::make_unique<QQuickView>();
        view->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(appState.get())}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(620, 1900);
        view->setSource(QUrl(QStringLiteral("qrc:/Parlova/Views/ModelSettingsView.qml")));
        if (view->status() != QQuickView::Ready) {
            for (const QQmlError& error : view->errors())
                qWarning("%s", qPrintable(error.toString()));
            return nullptr;
        }
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view->rootObject();
    }

    void saveShot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("PARLOVA_VIEW_SHOTS");
        if (folder.isEmpty() || !view)
            return;
        QQuickTest::qWaitForPolish(view.get());
        view->grabWindow().save(folder + QStringLiteral("/model-") + name + QStringLiteral(".png"));
    }
};

// Every item under the given one, through both the object tree and the visual tree (delegates and
// popup contents hang off only one of them).
QList<QQuickItem*> descendants(const QObject* parent)
{
    QList<QQuickItem*> found;
    QList<const QObject*> pending{parent};
    QSet<const QObject*> seen;
    while (!pending.isEmpty()) {
        const QObject* object = pending.takeFirst();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        if (object != parent) {
            if (auto* item = qobject_cast<QQuickItem*>(const_cast<QObject*>(object)))
                found.append(item);
        }
        for (const QObject* c : object->children())
            pending.append(c);
        if (const auto* item = qobject_cast<const QQuickItem*>(object)) {
            for (const QQuickItem* c : item->childItems())
                pending.append(c);
        } else if (object->inherits("QQuickPopup")) {
            // A popup's items live in the window's overlay while it is open.
            pending.append(object->property("contentItem").value<QQuickItem*>());
        }
    }
    return found;
}

QQuickItem* child(const QObject* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    for (QQuickItem* item : descendants(parent)) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

// Shown on screen: the item and every ancestor visible.
bool shown(const QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

QString textOf(const QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// A left click at the item's centre, through the window.
bool click(QQuickItem* item)
{
    if (!item || !QQuickTest::qWaitForPolish(item->window()))
        return false;
    if (!shown(item)) {
        qWarning("Not shown: %s", qPrintable(item->objectName()));
        return false;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

QQuickItem* group(QQuickItem* tab, const QString& size)
{
    return child(tab, QStringLiteral("group_") + size);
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
    for (QQuickItem* item : descendants(tab)) {
        if (item->objectName().startsWith(QStringLiteral("row_")) && shown(item))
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
    return child(tab, QStringLiteral("row_") + modelId);
}

// The one action control a row shows.
QString shownAction(QQuickItem* catalogRow)
{
    QStringList visible;
    for (const QString& name : QStringList{"downloadButton", "progress", "retryButton", "downloadedActions"}) {
        if (shown(child(catalogRow, name)))
            visible.append(name);
    }
    return visible.join(QLatin1Char('+'));
}

QQuickItem* presetRow(QQuickItem* tab, const QString& preset)
{
    return child(tab, QStringLiteral("preset_") + preset);
}

// The entries of a preset menu's two sections, by model id, in the order shown.
QStringList menuEntries(QQuickItem* preset, const QString& prefix)
{
    QList<QQuickItem*> entries;
    for (QQuickItem* item : descendants(preset)) {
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
    void aFailedSelectLeavesTheSelectionWhereItWas();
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
    QCOMPARE(textOf(child(tab, QStringLiteral("categoryDescription"))),
             QStringLiteral("Compressed models that are 50-65% smaller with minimal quality loss. Great for limited storage."));
    QCOMPARE(openGroups(tab), QStringList());
    QCOMPARE(shownRows(tab), QStringList());
    // Every size has quantized entries, so all seven groups are there.
    const QList<QPair<QString, QString>> counts{{"tiny", "4 models"},     {"base", "4 models"},
                                                {"small", "4 models"},    {"medium", "4 models"},
                                                {"large-v2", "2 models"}, {"large-v3", "1 models"},
                                                {"large-v3-turbo", "2 models"}};
    for (const auto& [size, count] : counts) {
        QVERIFY2(shown(group(tab, size)), qPrintable(size));
        QCOMPARE(textOf(child(group(tab, size), QStringLiteral("groupCount"))), count);
    }
    QCOMPARE(textOf(child(tab, QStringLiteral("modelsFolder"))), f.modelsDir());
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
    QVERIFY(click(child(tab, QStringLiteral("category_") + category)));
    QCOMPARE(tab->property("selectedCategory").toString(), category);

    QVERIFY(click(child(group(tab, size), QStringLiteral("groupLabel"))));
    QCOMPARE(openGroups(tab), QStringList{size});
    QTRY_COMPARE(shownRows(tab), rows);
    QCOMPARE(textOf(child(group(tab, size), QStringLiteral("groupCount"))),
             QString::number(rows.size()) + QStringLiteral(" models"));
    for (const QString& id : rows) {
        const std::optional<WhisperModelInfo> info = ModelCatalog::model(id);
        QCOMPARE(textOf(child(row(tab, id), QStringLiteral("displayName"))), info->displayName);
        QCOMPARE(textOf(child(row(tab, id), QStringLiteral("fileSize"))), info->fileSizeFormatted());
    }
}

void TestModelSettingsView::groupsOpenOneAtATimeAndStayOpenAcrossCategories()
{
    Fixture f;
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    auto label = [&](const QString& size) { return child(group(tab, size), QStringLiteral("groupLabel")); };

    QVERIFY(click(label(QStringLiteral("small"))));
    QCOMPARE(openGroups(tab), QStringList{"small"});
    QVERIFY(click(label(QStringLiteral("tiny"))));
    QCOMPARE(openGroups(tab), QStringList{"tiny"});
    QTRY_COMPARE(shownRows(tab).size(), 4);
    QVERIFY(click(label(QStringLiteral("tiny"))));
    QCOMPARE(openGroups(tab), QStringList());
    QTRY_COMPARE(shownRows(tab), QStringList());

    // The open size follows into the other category.
    QVERIFY(click(label(QStringLiteral("small"))));
    QVERIFY(click(child(tab, QStringLiteral("category_Full"))));
    QCOMPARE(openGroups(tab), QStringList{"small"});
    QTRY_COMPARE(shownRows(tab), QStringList{"small"});
    QCOMPARE(textOf(child(group(tab, QStringLiteral("small")), QStringLiteral("groupCount"))), QStringLiteral("1 models"));
    QVERIFY(click(child(tab, QStringLiteral("category_Quantized"))));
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
    QVERIFY(click(child(group(tab, size), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(shown(row(tab, modelId)));
    QQuickItem* r = row(tab, modelId);

    QCOMPARE(shownAction(r), action);
    if (action == QLatin1String("downloadedActions")) {
        QCOMPARE(shown(child(r, QStringLiteral("selectButton"))), selectOffered);
        QVERIFY(shown(child(r, QStringLiteral("deleteButton"))));
    }
    if (!percent.isEmpty())
        QCOMPARE(textOf(child(r, QStringLiteral("percentText"))), percent);
    QCOMPARE(shown(child(r, QStringLiteral("selectedMark"))), marked);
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
    QVERIFY(click(child(group(tab, QStringLiteral("tiny")), QStringLiteral("groupLabel"))));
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
    f.serve(id, {200, QByteArray(64 * 1024, 'm'), true, -1, 16 * 1024, 20});
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    QVERIFY(click(child(group(tab, QStringLiteral("base")), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(shown(row(tab, id)));
    QQuickItem* r = row(tab, id);

    QVERIFY(click(child(r, QStringLiteral("downloadButton"))));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("downloading"));
    QCOMPARE(shownAction(r), QStringLiteral("progress"));
    QVERIFY(f.settle(id));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("downloaded"));
    QVERIFY(QFile::exists(f.modelFile(id)));
    QTRY_COMPARE(shownAction(r), QStringLiteral("downloadedActions"));
    QVERIFY(!shown(child(r, QStringLiteral("selectedMark"))));

    // Select loads the model and the selected mark moves to this row.
    QVERIFY(click(child(r, QStringLiteral("selectButton"))));
    QTRY_COMPARE(f.manager()->selectedModelId(), id);
    QVERIFY(f.manager()->isModelLoaded());
    QTRY_VERIFY(shown(child(r, QStringLiteral("selectedMark"))));
    QVERIFY(!shown(child(r, QStringLiteral("selectButton"))));
    QVERIFY(shown(child(r, QStringLiteral("deleteButton"))));
    f.saveShot(QStringLiteral("selected"));

    // Delete removes the file at once; the model stays selected and the row offers the download again.
    QVERIFY(click(child(r, QStringLiteral("deleteButton"))));
    QVERIFY(!QFile::exists(f.modelFile(id)));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("notDownloaded"));
    QTRY_COMPARE(shownAction(r), QStringLiteral("downloadButton"));
    QVERIFY(shown(child(r, QStringLiteral("selectedMark"))));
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
    QVERIFY(click(child(group(tab, QStringLiteral("tiny")), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(shown(row(tab, id)));
    QQuickItem* r = row(tab, id);
    QCOMPARE(shownAction(r), QStringLiteral("retryButton"));
    QVERIFY(shown(child(r, QStringLiteral("englishBadge"))));

    f.serve(id, {200, QByteArray(8 * 1024, 'm')});
    QVERIFY(click(child(r, QStringLiteral("retryButton"))));
    QVERIFY(f.settle(id));
    QCOMPARE(f.manager()->stateOf(id), QStringLiteral("downloaded"));
    QTRY_COMPARE(shownAction(r), QStringLiteral("downloadedActions"));
}

void TestModelSettingsView::aFailedSelectLeavesTheSelectionWhereItWas()
{
    Fixture f;
    f.loadResult = Recognizer::LoadResult::modelUnreadable;
    const QString id = QStringLiteral("tiny-q8_0");
    f.placeModel(id);
    f.manager()->refreshModelStates();
    QQuickItem* tab = f.show();
    QVERIFY(tab);
    QVERIFY(click(child(group(tab, QStringLiteral("tiny")), QStringLiteral("groupLabel"))));
    QTRY_VERIFY(shown(row(tab, id)));
    QQuickItem* r = row(tab, id);

    // Two presses start two loads; both fail without a trace in the tab.
    QVERIFY(click(child(r, QStringLiteral("selectButton"))));
    QVERIFY(click(child(r, QStringLiteral("selectButton"))));
    QTest::qWait(200);
    QCOMPARE(f.manager()->selectedModelId(), QStringLiteral("small-q8_0"));
    QVERIFY(!f.manager()->isModelLoaded());
    QVERIFY(shown(child(r, QStringLiteral("selectButton"))));
    QVERIFY(!shown(child(r, QStringLiteral("selectedMark"))));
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
        QVERIFY(click(child(p, QStringLiteral("menuButton"))));
        QQuickItem* empty = child(p, QStringLiteral("noModelsEntry"));
        QTRY_COMPARE(empty->isVisible(), downloaded.isEmpty());
        QCOMPARE(child(p, QStringLiteral("downloadedHeader"))->isVisible(), !downloaded.isEmpty());
        QVERIFY(child(p, QStringLiteral("notDownloadedHeader"))->isVisible());
        QCOMPARE(menuEntries(p, QStringLiteral("assign_")), expectedDownloaded);
        QCOMPARE(menuEntries(p, QStringLiteral("pending_")), expectedPending);
        if (room) {
            QCOMPARE(textOf(child(p, QStringLiteral("pending_large-v2"))), QStringLiteral("Large V2 \u2022 3.0 GB"));
        }
        if (preset == QLatin1String("Medium"))
            f.saveShot(QStringLiteral("menu-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(click(child(p, QStringLiteral("menuButton"))));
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

    QCOMPARE(textOf(child(presetRow(tab, QStringLiteral("Small")), QStringLiteral("menuLabel"))), QStringLiteral("Base"));
    QCOMPARE(textOf(child(presetRow(tab, QStringLiteral("Medium")), QStringLiteral("menuLabel"))), QStringLiteral("Small Q8"));
    QQuickItem* large = presetRow(tab, QStringLiteral("Large"));
    QCOMPARE(textOf(child(large, QStringLiteral("menuLabel"))), largeLabel);
    QCOMPARE(textOf(child(large, QStringLiteral("presetTrait"))), QStringLiteral("Accurate"));

    // The menu marks the assigned entry among the downloaded ones, and none for an id it does not know.
    QVERIFY(click(child(large, QStringLiteral("menuButton"))));
    QStringList marked;
    for (const QString& id : QStringList{"small", "large-v3-turbo"}) {
        QQuickItem* entry = child(large, QStringLiteral("assign_") + id);
        QVERIFY(entry);
        if (child(entry, QStringLiteral("assignedMark"))->isVisible())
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
    QVERIFY(click(child(medium, QStringLiteral("menuButton"))));
    QVERIFY(click(child(medium, QStringLiteral("assign_medium-q5_0"))));

    QCOMPARE(f.appState->modelId(ModelPreset::medium), QStringLiteral("medium-q5_0"));
    QCOMPARE(f.defaults.writeCount(QStringLiteral("parlova.presetMappings")), 1);
    QCOMPARE(f.defaults.object(QStringLiteral("parlova.presetMappings")).toMap().value(QStringLiteral("Medium")).toString(),
             QStringLiteral("medium-q5_0"));
    QTRY_VERIFY(!medium->findChild<QObject*>(QStringLiteral("presetMenu"))->property("visible").toBool());
    QCOMPARE(textOf(child(medium, QStringLiteral("menuLabel"))), QStringLiteral("Medium Q5"));
    QCOMPARE(textOf(child(presetRow(tab, QStringLiteral("Small")), QStringLiteral("menuLabel"))), QStringLiteral("Base"));
    QCOMPARE(textOf(child(presetRow(tab, QStringLiteral("Large")), QStringLiteral("menuLabel"))), QStringLiteral("Small"));

    // Nothing is loaded or downloaded, and the panel's preset stays.
    QCOMPARE(f.appState->selectedModelRawValue(), selectedPreset);
    QCOMPARE(f.manager()->selectedModelId(), QStringLiteral("small-q8_0"));
    QVERIFY(!f.manager()->isModelLoaded());
    QCOMPARE(f.manager()->stateOf(QStringLiteral("small-q8_0")), QStringLiteral("notDownloaded"));

    // The menu opened again marks the new assignment.
    QVERIFY(click(child(medium, QStringLiteral("menuButton"))));
    QTRY_VERIFY(child(child(medium, QStringLiteral("assign_medium-q5_0")), QStringLiteral("assignedMark"))->isVisible());
    QVERIFY(!child(child(medium, QStringLiteral("assign_base")), QStringLiteral("assignedMark"))->isVisible());
}

QTEST_MAIN(TestModelSettingsView)

#include "tst_modelsettingsview.moc"

// The onboarding's model step over a real model service that downloads from a loopback server
// into a temporary folder: the automatic start, progress, the end states, the retry after a
// failure, and the cases that start nothing or nothing twice.
#include "OnboardingHarness.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "Views/ModelDownloadWatcher.h"
#include "Views/OnboardingDownload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

class TestOnboardingDownload : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsByItselfAfterHalfASecondAndMarksThePreset();
    void downloadNowStartsAtOnceAndTheAutomaticStartThenDoesNothing();
    void aFailureIsLoggedAndDownloadNowRetries();
    void aMarkedPresetShowsReadyAndStartsNothing();
    void aModelAlreadyOnDiskIsMarkedByTheFirstPass();
    void aRunningDownloadOutlivesTheStepAndIsNotStartedTwice();
    void continueIsDisabledOnlyWhileTheDownloadRuns();
    void percentText_data();
    void percentText();

private:
    QString shownView() const;
    std::unique_ptr<OnboardingHarness> h;
};

void TestOnboardingDownload::init()
{
    h = std::make_unique<OnboardingHarness>();
}

void TestOnboardingDownload::cleanup()
{
    h.reset();
}

// Which of the three views shows.
QString TestOnboardingDownload::shownView() const
{
    QStringList shown;
    for (const char* name : {"readyView", "downloadingView", "idleView"}) {
        if (h->findVisible(QString::fromLatin1(name)))
            shown.append(QString::fromLatin1(name));
    }
    return shown.size() == 1 ? shown.first() : shown.join(QLatin1Char('+'));
}

void TestOnboardingDownload::startsByItselfAfterHalfASecondAndMarksThePreset()
{
    h->serve(OnboardingHarness::mediumModelId, OnboardingHarness::slowBody(1.0));
    // Started before the step is made, so it runs ahead of the step's own delay.
    QElapsedTimer sinceShown;
    sinceShown.start();
    QVERIFY(h->show(QStringLiteral("ModelDownloadStepView")));

    // Nothing during the first half second but the offer. What is read while less than that has
    // passed must show it; a machine slow enough to have passed it already skips the look.
    const auto offerOnly = [&] {
        const QString view = shownView();
        const bool downloading = h->appState->isDownloadingModel();
        const int requests = h->requests(OnboardingHarness::mediumModelId);
        if (sinceShown.elapsed() >= OnboardingDownload::automaticStartDelayMs)
            return;
        QCOMPARE(view, QStringLiteral("idleView"));
        QVERIFY(!downloading);
        QCOMPARE(requests, 0);
    };
    offerOnly();
    QTest::qWait(350);
    offerOnly();
    if (QTest::currentTestFailed())
        return;

    QTRY_VERIFY_WITH_TIMEOUT(h->appState->isDownloadingModel(), 5000);
    QCOMPARE(shownView(), QStringLiteral("downloadingView"));
    // The progress moves from what arrived first (a slow machine may already have some), and the
    // bar and the percentage show it.
    const double atStart = h->appState->downloadProgress();
    QVERIFY(atStart < 1.0);
    QTRY_VERIFY(h->appState->downloadProgress() > std::max(atStart, 0.1));
    const int percent = int(std::trunc(h->appState->downloadProgress() * 100));
    QCOMPARE(h->text(QStringLiteral("percentText")), QStringLiteral("%1%").arg(percent));

    QTRY_VERIFY_WITH_TIMEOUT(h->appState->downloadedModels().contains(ModelPreset::medium), 5000);
    QVERIFY(!h->appState->isDownloadingModel());
    QCOMPARE(shownView(), QStringLiteral("readyView"));
    QVERIFY(QFile::exists(h->modelFile(OnboardingHarness::mediumModelId)));
    QCOMPARE(h->defaults.object(QStringLiteral("parlova.downloadedModels")).toStringList(), QStringList{"Medium"});
    QCOMPARE(h->requests(OnboardingHarness::mediumModelId), 1);
    QTRY_COMPARE(h->appState->findChildren<ModelDownloadWatcher*>().size(), 0);
}

void TestOnboardingDownload::downloadNowStartsAtOnceAndTheAutomaticStartThenDoesNothing()
{
    h->serve(OnboardingHarness::mediumModelId, OnboardingHarness::slowBody(0.3));
    QVERIFY(h->show(QStringLiteral("ModelDownloadStepView")));
    QVERIFY(h->click(QStringLiteral("downloadButton")));
    QVERIFY(h->appState->isDownloadingModel());
    QCOMPARE(shownView(), QStringLiteral("downloadingView"));
    QCOMPARE(h->appState->findChildren<ModelDownloadWatcher*>().size(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(h->appState->downloadedModels().contains(ModelPreset::medium), 5000);
    QTest::qWait(600); // past the automatic start
    QCOMPARE(h->requests(OnboardingHarness::mediumModelId), 1);
    QVERIFY(!h->appState->isDownloadingModel());
    QCOMPARE(h->appState->findChildren<ModelDownloadWatcher*>().size(), 0);
}

void TestOnboardingDownload::aFailureIsLoggedAndDownloadNowRetries()
{
    LoopbackHttpServer::Response missing;
    missing.status = 404;
    h->serve(OnboardingHarness::mediumModelId, missing);
    StdoutCapture capture;
    QVERIFY(h->show(QStringLiteral("ModelDownloadStepView")));
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->isDownloadingModel(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!h->appState->isDownloadingModel(), 3000);
    const QStringList lines = capture.finish();
    QVERIFY2(lines.contains(QStringLiteral("[Onboarding] Download failed: HTTP 404")), qPrintable(lines.join('\n')));
    QCOMPARE(lines.filter(QStringLiteral("[Onboarding]")).size(), 1);
    QCOMPARE(shownView(), QStringLiteral("idleView"));
    QVERIFY(!h->appState->downloadedModels().contains(ModelPreset::medium));
    QVERIFY(!QFile::exists(h->modelFile(OnboardingHarness::mediumModelId)));

    // The retry starts from 0% with a new watcher, and this time succeeds.
    h->appState->setDownloadProgress(0.7);
    h->serve(OnboardingHarness::mediumModelId, OnboardingHarness::slowBody(0.5));
    QVERIFY(h->click(QStringLiteral("downloadButton")));
    QCOMPARE(h->appState->downloadProgress(), 0.0);
    QCOMPARE(h->text(QStringLiteral("percentText")), QStringLiteral("0%"));
    QCOMPARE(h->appState->findChildren<ModelDownloadWatcher*>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->downloadedModels().contains(ModelPreset::medium), 5000);
    QCOMPARE(shownView(), QStringLiteral("readyView"));
    QCOMPARE(h->requests(OnboardingHarness::mediumModelId), 2);
}

void TestOnboardingDownload::aMarkedPresetShowsReadyAndStartsNothing()
{
    // Marked, whatever model the preset names now.
    h->appState->insertDownloadedModel(ModelPreset::medium);
    h->appState->setModelId(QStringLiteral("large-v3"), ModelPreset::medium);
    QVERIFY(h->show(QStringLiteral("ModelDownloadStepView")));
    QCOMPARE(shownView(), QStringLiteral("readyView"));
    QVERIFY(!h->root()->property("hasStartedDownload").toBool());
    QTest::qWait(700);
    QVERIFY(!h->appState->isDownloadingModel());
    QCOMPARE(h->requests(QStringLiteral("large-v3")), 0);
    QCOMPARE(h->requests(OnboardingHarness::mediumModelId), 0);
}

void TestOnboardingDownload::aModelAlreadyOnDiskIsMarkedByTheFirstPass()
{
    QVERIFY(QDir().mkpath(h->modelsDir()));
    QFile file(h->modelFile(OnboardingHarness::mediumModelId));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("model");
    file.close();
    h->appState->whisperManager()->refreshModelStates();

    QVERIFY(h->show(QStringLiteral("ModelDownloadStepView")));
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->isDownloadingModel(), 1000);
    QCOMPARE(shownView(), QStringLiteral("downloadingView"));
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->downloadedModels().contains(ModelPreset::medium), 1000);
    QCOMPARE(shownView(), QStringLiteral("readyView"));
    QCOMPARE(h->requests(OnboardingHarness::mediumModelId), 0);
}

void TestOnboardingDownload::aRunningDownloadOutlivesTheStepAndIsNotStartedTwice()
{
    h->serve(OnboardingHarness::mediumModelId, OnboardingHarness::slowBody(1.5));
    h->appState->setHasMicrophonePermission(true);
    QVERIFY(h->show(QStringLiteral("OnboardingView")));
    h->root()->setProperty("currentStep", 2);
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->isDownloadingModel(), 1000);

    // Away and back while it runs: the same download and watcher, the progress on show.
    h->root()->setProperty("currentStep", 3);
    QTest::qWait(300);
    h->root()->setProperty("currentStep", 2);
    QCOMPARE(shownView(), QStringLiteral("downloadingView"));
    QTRY_VERIFY(h->appState->downloadProgress() > 0);
    QCOMPARE(h->appState->findChildren<ModelDownloadWatcher*>().size(), 1);
    QTest::qWait(600); // past this visit's automatic start
    QCOMPARE(h->appState->findChildren<ModelDownloadWatcher*>().size(), 1);

    // Gone from the step again, the download still ends and marks the preset.
    h->root()->setProperty("currentStep", 3);
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->downloadedModels().contains(ModelPreset::medium), 5000);
    QVERIFY(!h->appState->isDownloadingModel());
    QCOMPARE(h->requests(OnboardingHarness::mediumModelId), 1);
}

void TestOnboardingDownload::continueIsDisabledOnlyWhileTheDownloadRuns()
{
    h->serve(OnboardingHarness::mediumModelId, OnboardingHarness::slowBody(1.0));
    QVERIFY(h->show(QStringLiteral("OnboardingView")));
    h->root()->setProperty("currentStep", 2);
    QQuickItem* forward = h->findVisible(QStringLiteral("forwardButton"));
    QVERIFY(forward->isEnabled()); // before the automatic start
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->isDownloadingModel(), 1000);
    QVERIFY(!forward->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->downloadedModels().contains(ModelPreset::medium), 5000);
    QVERIFY(forward->isEnabled());
}

void TestOnboardingDownload::percentText_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("bar");

    QTest::newRow("start") << 0.0 << "0%" << 0.0;
    QTest::newRow("truncated") << 0.4567 << "45%" << 0.4567;
    QTest::newRow("just under") << 0.999 << "99%" << 0.999;
    QTest::newRow("complete") << 1.0 << "100%" << 1.0;
    QTest::newRow("past the end") << 1.7 << "100%" << 1.0;
    QTest::newRow("not a number") << qQNaN() << "0%" << 0.0;
}

void TestOnboardingDownload::percentText()
{
    QFETCH(double, progress);
    QFETCH(QString, text);
    QFETCH(double, bar);

    // A download that never ends (an id the service ignores) keeps the downloading view.
    h->appState->setModelId(QStringLiteral("no-such-model"), ModelPreset::medium);
    QVERIFY(h->show(QStringLiteral("ModelDownloadStepView")));
    QVERIFY(h->click(QStringLiteral("downloadButton")));
    QCOMPARE(shownView(), QStringLiteral("downloadingView"));
    h->appState->setDownloadProgress(progress);
    QCOMPARE(h->text(QStringLiteral("percentText")), text);
    QCOMPARE(h->findVisible(QStringLiteral("progressBar"))->property("value").toDouble(), bar);
}

PARLOVA_TEST_MAIN(TestOnboardingDownload)

#include "tst_onboardingdownload.moc"

// The onboarding window: the buttons and capsules per step, walking the steps both ways, "Get
// Started", and the permissions step's flags, requests and trust poll over fake platform services.
#include "OnboardingHarness.h"
#include "TestMain.h"
#include "Views/AccessibilityTrustPoll.h"
#include "Views/SceneWindow.h"

#include <QColor>
#include <QSignalSpy>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <thread>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {

enum Step { welcome, permissions, modelDownload, hotkeySetup, showcase, done };

// Answers every request from a thread of its own, as a platform may.
class ThreadedMicrophone : public MicrophoneAuthorization {
public:
    bool isAuthorized() const override { return false; }
    void requestAccess(std::function<void(bool granted)> completion) override
    {
        m_thread = std::thread([completion] { completion(true); });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    ~ThreadedMicrophone() override { join(); }

private:
    std::thread m_thread;
};

} // namespace

class TestOnboardingView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsAndCapsulesPerStep_data();
    void buttonsAndCapsulesPerStep();
    void continueFollowsTheFlags_data();
    void continueFollowsTheFlags();
    void walkingForwardAndBackStopsAtBothEnds();
    void getStartedCompletesOnboardingAndClosesTheWindow();

    void thePermissionsStepReadsBothFlagsEachTimeItIsShown();
    void theMicrophoneAnswerReachesTheFlagOnTheMainLoop_data();
    void theMicrophoneAnswerReachesTheFlagOnTheMainLoop();
    void anAnswerFromAnotherThreadIsStoredOnTheMainThread();
    void eachTrustRequestPollsUntilTrustedThenStops();
    void trustPollsEndWhenTheWindowGoesOffScreen();

private:
    void goTo(int step);
    int reachedCapsules() const;

    std::unique_ptr<OnboardingHarness> h;
};

void TestOnboardingView::init()
{
    h = std::make_unique<OnboardingHarness>();
    // The Medium preset's model is marked, so that passing the model step starts no download.
    h->appState->insertDownloadedModel(ModelPreset::medium);
    QVERIFY(h->show(QStringLiteral("OnboardingView")));
}

void TestOnboardingView::cleanup()
{
    h.reset();
}

void TestOnboardingView::goTo(int step)
{
    h->root()->setProperty("currentStep", step);
    QCOMPARE(h->currentStep(), step);
}

int TestOnboardingView::reachedCapsules() const
{
    int reached = 0;
    for (int i = 0; i < 6; ++i) {
        QQuickItem* capsule = h->findVisible(QStringLiteral("capsule%1").arg(i));
        if (capsule && capsule->property("reached").toBool())
            ++reached;
    }
    return reached;
}

void TestOnboardingView::buttonsAndCapsulesPerStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("forward");

    QTest::newRow("welcome") << int(welcome) << false << "Continue";
    QTest::newRow("permissions") << int(permissions) << true << "Continue";
    QTest::newRow("model download") << int(modelDownload) << true << "Continue";
    QTest::newRow("hotkey setup") << int(hotkeySetup) << true << "Continue";
    QTest::newRow("showcase") << int(showcase) << true << "Continue";
    QTest::newRow("done") << int(done) << true << "Get Started";
}

void TestOnboardingView::buttonsAndCapsulesPerStep()
{
    QFETCH(int, step);
    QFETCH(bool, back);
    QFETCH(QString, forward);

    h->microphone.setAuthorized(true);
    goTo(step);
    QCOMPARE(h->findVisible(QStringLiteral("backButton")) != nullptr, back);
    QCOMPARE(h->text(QStringLiteral("forwardButton")), forward);
    QVERIFY(h->findVisible(QStringLiteral("forwardButton"))->isEnabled());

    // The first step + 1 capsules in the accent colour, the rest faded.
    QCOMPARE(reachedCapsules(), step + 1);
    const QColor accent = h->themeColor("accent");
    for (int i = 0; i < 6; ++i) {
        QQuickItem* capsule = h->findVisible(QStringLiteral("capsule%1").arg(i));
        QVERIFY(capsule);
        if (i <= step)
            QTRY_COMPARE(capsule->property("color").value<QColor>(), accent);
        else
            QTRY_COMPARE(capsule->property("color").value<QColor>().alphaF() < 0.5, true);
    }
    // The capsules share the row equally.
    QCOMPARE(h->findVisible(QStringLiteral("capsule0"))->width(), h->findVisible(QStringLiteral("capsule5"))->width());
}

void TestOnboardingView::continueFollowsTheFlags_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<bool>("downloading");
    QTest::addColumn<bool>("mediumMarked");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("permissions: nothing granted") << int(permissions) << false << false << false << true << false;
    QTest::newRow("permissions: accessibility alone") << int(permissions) << false << true << false << true << false;
    QTest::newRow("permissions: microphone alone") << int(permissions) << true << false << false << true << true;
    QTest::newRow("model: downloading, not marked") << int(modelDownload) << true << true << true << false << false;
    QTest::newRow("model: downloading, marked") << int(modelDownload) << true << true << true << true << true;
    QTest::newRow("model: idle, not marked") << int(modelDownload) << true << true << false << false << true;
    QTest::newRow("hotkey: nothing granted, downloading") << int(hotkeySetup) << false << false << true << false << true;
    QTest::newRow("done: nothing granted, downloading") << int(done) << false << false << true << false << true;
}

void TestOnboardingView::continueFollowsTheFlags()
{
    QFETCH(int, step);
    QFETCH(bool, microphone);
    QFETCH(bool, accessibility);
    QFETCH(bool, downloading);
    QFETCH(bool, mediumMarked);
    QFETCH(bool, enabled);

    // The permissions step reads the platform when it is shown; the model step starts no download
    // within the test's time unless it runs already.
    h->microphone.setAuthorized(microphone);
    h->accessibility.trusted = accessibility;
    h->appState->setDownloadedModels(mediumMarked ? ModelPresetSet{ModelPreset::medium} : ModelPresetSet{});
    h->appState->setIsDownloadingModel(downloading);
    goTo(step);
    h->appState->setHasMicrophonePermission(microphone);
    h->appState->setHasAccessibilityPermission(accessibility);
    QQuickItem* forward = h->findVisible(QStringLiteral("forwardButton"));
    QCOMPARE(forward->isEnabled(), enabled);

    // It follows the flags as they change, with no other action.
    if (step == permissions) {
        h->appState->setHasMicrophonePermission(!microphone);
        QCOMPARE(forward->isEnabled(), !enabled);
    }
    if (step == modelDownload && !mediumMarked) {
        h->appState->setIsDownloadingModel(!downloading);
        QCOMPARE(forward->isEnabled(), !enabled);
    }
    h->appState->setIsDownloadingModel(false);
}

void TestOnboardingView::walkingForwardAndBackStopsAtBothEnds()
{
    h->microphone.setAuthorized(true);
    QSignalSpy dismissed(h->root(), SIGNAL(dismiss()));
    const QStringList forwardTitles = {"Continue", "Continue", "Continue", "Continue", "Continue", "Get Started"};
    for (int step = welcome; step < done; ++step) {
        QCOMPARE(h->currentStep(), step);
        QCOMPARE(h->text(QStringLiteral("forwardButton")), forwardTitles[step]);
        QVERIFY(h->click(QStringLiteral("forwardButton")));
    }
    QCOMPARE(h->currentStep(), int(done));
    QCOMPARE(h->text(QStringLiteral("forwardButton")), QStringLiteral("Get Started"));

    for (int step = done; step > welcome; --step) {
        QCOMPARE(h->currentStep(), step);
        QVERIFY(h->click(QStringLiteral("backButton")));
    }
    QCOMPARE(h->currentStep(), int(welcome));
    QVERIFY(!h->findVisible(QStringLiteral("backButton")));
    QCOMPARE(dismissed.count(), 0);
    QVERIFY(!h->appState->hasCompletedOnboarding());
}

void TestOnboardingView::getStartedCompletesOnboardingAndClosesTheWindow()
{
    // The real window of the scene: "Get Started" hides it.
    h->close();
    SceneWindow scene(QStringLiteral("onboarding"), QStringLiteral("Welcome to Parlova"),
                      QUrl(QStringLiteral("qrc:/Parlova/Views/Onboarding/OnboardingView.qml")), *h->appState,
                      h->engine());
    scene.show();
    QVERIFY(scene.isVisible());
    QCOMPARE(scene.window()->size(), QSize(500, 580));
    QQuickItem* root = scene.window()->contentItem()->childItems().value(0);
    QVERIFY(root);
    QSignalSpy dismissed(root, SIGNAL(dismiss()));
    root->setProperty("currentStep", int(done));

    h->defaults.clearWriteCounts();
    QQuickItem* forward = h->findVisible(root, QStringLiteral("forwardButton"));
    QVERIFY(forward);
    QCOMPARE(forward->property("text").toString(), QStringLiteral("Get Started"));
    const QPointF centre = forward->mapToScene(QPointF(forward->width() / 2, forward->height() / 2));
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(h->appState->hasCompletedOnboarding());
    QCOMPARE(h->defaults.object(QStringLiteral("parlova.hasCompletedOnboarding")), QVariant(true));
    QCOMPARE(h->defaults.writeCount(QStringLiteral("parlova.hasCompletedOnboarding")), 1);
    QCOMPARE(dismissed.count(), 1);
    QVERIFY(!scene.isVisible());
    // The step stays where it was.
    QCOMPARE(root->property("currentStep").toInt(), int(done));
}

void TestOnboardingView::thePermissionsStepReadsBothFlagsEachTimeItIsShown()
{
    h->microphone.setAuthorized(true);
    h->accessibility.trusted = false;
    QVERIFY(h->click(QStringLiteral("forwardButton")));
    QCOMPARE(h->currentStep(), int(permissions));
    QVERIFY(h->appState->hasMicrophonePermission());
    QVERIFY(!h->appState->hasAccessibilityPermission());
    QVERIFY(h->findVisible(h->findVisible(QStringLiteral("microphoneCard")), QStringLiteral("grantedMark")));
    QVERIFY(!h->findVisible(h->findVisible(QStringLiteral("microphoneCard")), QStringLiteral("enableButton")));
    QVERIFY(h->findVisible(h->findVisible(QStringLiteral("accessibilityCard")), QStringLiteral("enableButton")));
    // Both cards carry the badge, granted or not.
    QVERIFY(h->findVisible(h->findVisible(QStringLiteral("microphoneCard")), QStringLiteral("requiredBadge")));
    QVERIFY(h->findVisible(h->findVisible(QStringLiteral("accessibilityCard")), QStringLiteral("requiredBadge")));

    // Changes in the system while the step is shown are not seen...
    h->accessibility.trusted = true;
    h->microphone.setAuthorized(false);
    QTest::qWait(50);
    QVERIFY(!h->appState->hasAccessibilityPermission());
    QVERIFY(h->appState->hasMicrophonePermission());

    // ...until the step comes on screen again.
    QVERIFY(h->click(QStringLiteral("forwardButton")));
    QCOMPARE(h->currentStep(), int(modelDownload));
    QVERIFY(h->click(QStringLiteral("backButton")));
    QCOMPARE(h->currentStep(), int(permissions));
    QVERIFY(h->appState->hasAccessibilityPermission());
    QVERIFY(!h->appState->hasMicrophonePermission());
    QVERIFY(!h->findVisible(QStringLiteral("forwardButton"))->isEnabled());
    QVERIFY(h->findVisible(h->findVisible(QStringLiteral("accessibilityCard")), QStringLiteral("grantedMark")));
}

void TestOnboardingView::theMicrophoneAnswerReachesTheFlagOnTheMainLoop_data()
{
    QTest::addColumn<bool>("grants");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
}

void TestOnboardingView::theMicrophoneAnswerReachesTheFlagOnTheMainLoop()
{
    QFETCH(bool, grants);
    h->microphone.setAuthorized(false);
    h->microphone.setGrantsRequests(grants);
    goTo(permissions);
    QVERIFY(!h->findVisible(QStringLiteral("forwardButton"))->isEnabled());

    QSignalSpy changed(h->appState.get(), &AppState::hasMicrophonePermissionChanged);
    QVERIFY(h->click(h->findVisible(h->findVisible(QStringLiteral("microphoneCard")), QStringLiteral("enableButton"))));
    QCOMPARE(h->microphone.requestCount(), 1);
    QTRY_COMPARE(h->appState->hasMicrophonePermission(), grants);
    QCOMPARE(h->findVisible(QStringLiteral("forwardButton"))->isEnabled(), grants);
    QQuickItem* card = h->findVisible(QStringLiteral("microphoneCard"));
    QCOMPARE(h->findVisible(card, QStringLiteral("grantedMark")) != nullptr, grants);
    QCOMPARE(h->findVisible(card, QStringLiteral("enableButton")) != nullptr, !grants);
    QCOMPARE(h->findVisible(card, QStringLiteral("icon"))->property("color").value<QColor>(),
             h->themeColor(grants ? "success" : "accent"));

    // A refused request can be made again, and takes the new answer.
    if (!grants) {
        h->microphone.setGrantsRequests(true);
        QVERIFY(h->click(h->findVisible(card, QStringLiteral("enableButton"))));
        QCOMPARE(h->microphone.requestCount(), 2);
        QTRY_VERIFY(h->appState->hasMicrophonePermission());
        QVERIFY(h->findVisible(QStringLiteral("forwardButton"))->isEnabled());
    }
}

void TestOnboardingView::anAnswerFromAnotherThreadIsStoredOnTheMainThread()
{
    ThreadedMicrophone microphone;
    OnboardingPermissions::setServices(&microphone, &h->accessibility);
    OnboardingPermissions permissions;
    permissions.setAppState(h->appState.get());
    QThread* storedOn = nullptr;
    connect(h->appState.get(), &AppState::hasMicrophonePermissionChanged, this,
            [&] { storedOn = QThread::currentThread(); }, Qt::DirectConnection);

    permissions.requestMicrophonePermission();
    microphone.join();
    // Answered, but not stored before the main loop turns.
    QVERIFY(!h->appState->hasMicrophonePermission());
    QTRY_VERIFY(h->appState->hasMicrophonePermission());
    QCOMPARE(storedOn, QThread::currentThread());

    // An answer that comes after the state has gone is dropped.
    permissions.requestMicrophonePermission();
    microphone.join();
    h->close();
    h->appState.reset();
    QCoreApplication::processEvents();
    OnboardingPermissions::setServices(&h->microphone, &h->accessibility);
}

void TestOnboardingView::eachTrustRequestPollsUntilTrustedThenStops()
{
    h->accessibility.trusted = false;
    goTo(permissions);
    QQuickItem* card = h->findVisible(QStringLiteral("accessibilityCard"));
    QVERIFY(h->click(h->findVisible(card, QStringLiteral("enableButton"))));
    QVERIFY(h->click(h->findVisible(card, QStringLiteral("enableButton"))));
    QCOMPARE(h->accessibility.trustRequests, 2);
    QCOMPARE(h->appState->findChildren<AccessibilityTrustPoll*>().size(), 2);

    // Untrusted, the polls keep going, also after the step has gone.
    QTest::qWait(1300);
    QVERIFY(!h->appState->hasAccessibilityPermission());
    QVERIFY(h->click(QStringLiteral("backButton")));
    QCOMPARE(h->currentStep(), int(welcome));
    QCOMPARE(h->appState->findChildren<AccessibilityTrustPoll*>().size(), 2);

    // Trust granted in the system: within about a second the flag is set and both polls end.
    h->accessibility.trusted = true;
    QTRY_VERIFY_WITH_TIMEOUT(h->appState->hasAccessibilityPermission(), 1500);
    QTRY_COMPARE(h->appState->findChildren<AccessibilityTrustPoll*>().size(), 0);

    // Nothing checks any more: a later loss of trust is not seen here.
    h->accessibility.trusted = false;
    QTest::qWait(1200);
    QVERIFY(h->appState->hasAccessibilityPermission());
}

void TestOnboardingView::trustPollsEndWhenTheWindowGoesOffScreen()
{
    h->accessibility.trusted = false;
    goTo(permissions);
    QQuickItem* card = h->findVisible(QStringLiteral("accessibilityCard"));
    QVERIFY(h->click(h->findVisible(card, QStringLiteral("enableButton"))));
    QCOMPARE(h->appState->findChildren<AccessibilityTrustPoll*>().size(), 1);

    // Closing the onboarding window ends the poll; trust granted afterwards is read when the
    // step shows again.
    h->window()->hide();
    QTRY_COMPARE(h->appState->findChildren<AccessibilityTrustPoll*>().size(), 0);
    h->accessibility.trusted = true;
    QTest::qWait(1200);
    QVERIFY(!h->appState->hasAccessibilityPermission());
}

PARLOVA_TEST_MAIN(TestOnboardingView)

#include "tst_onboardingview.moc"

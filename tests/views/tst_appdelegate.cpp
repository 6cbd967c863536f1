// The application's delegate: dictation is set up once at launch, half a second later the
// onboarding window is brought forward while onboarding is not completed, termination tears
// dictation down in order and only once, and the updater is started once, at creation.
#include "AppDelegate.h"
#include "Core/AppState.h"
#include "Core/DictationController.h"
#include "Core/RecordingPillPresenter.h"
#include "Core/WhisperContext.h"
#include "Managers/AudioCaptureManager.h"
#include "Managers/HotkeyManager.h"
#include "Managers/SoundManager.h"
#include "Managers/TextInsertionManager.h"
#include "Managers/WhisperManager.h"
#include "Platform/Fake/FakeAccessibility.h"
#include "Platform/Fake/FakeAudioSource.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeKeySynthesizer.h"
#include "Platform/Fake/FakeMicrophoneAuthorization.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeProcessInfo.h"
#include "Platform/Fake/FakeSoftwareUpdater.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserNotifier.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestMain.h"

#include "ScriptedRecognizer.h"
#include "StdoutCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

const QString onboardingTitle = QStringLiteral("Welcome to Parlova");
const QString settingsTitle = QStringLiteral("Parlova Settings");
const QString unloadLine = QStringLiteral("[WhisperManager] unloadModel called. Context exists: true");

class NoPill : public RecordingPillPresenter {
public:
    void show(AppState&) override {}
    bool hide() override { return false; }
};

// A delegate over a state with a scripted engine, a hotkey service on a fake hotkey and a
// controller factory that builds the controller over fakes and counts its calls.
struct Rig {
    MemoryUserDefaults defaults;
    QTemporaryDir modelsDir;
    WhisperManager* models = nullptr;
    FakeGlobalHotkey* hotkeyBackend = nullptr;
    std::unique_ptr<HotkeyManager> hotkey;
    int factoryCalls = 0;
    int updaterStarts = 0;
    std::unique_ptr<AppDelegate> delegate;

    Rig()
    {
        UserDefaults::setStandard(&defaults);
        auto fakeHotkey = std::make_unique<FakeGlobalHotkey>();
        hotkeyBackend = fakeHotkey.get();
        hotkey = std::make_unique<HotkeyManager>(std::move(fakeHotkey));
        HotkeyManager::setShared(hotkey.get());

        models = new WhisperManager(modelsDir.path(), QUrl(QStringLiteral("http://127.0.0.1:9/")), [] {
            return WhisperContext::create(std::make_unique<ScriptedRecognizer>(), std::make_unique<FakeProcessInfo>());
        });
        auto state = std::make_unique<AppState>(defaults, models);

        delegate = std::make_unique<AppDelegate>(
            std::move(state),
            [this](AppState& appState) {
                ++factoryCalls;
                return std::make_unique<DictationController>(appState, collaborators());
            },
            std::make_unique<FakeSoftwareUpdater>(updaterStarts), *hotkey);
    }

    ~Rig()
    {
        delegate.reset();
        HotkeyManager::setShared(nullptr);
        hotkey.reset();
        UserDefaults::setStandard(nullptr);
    }

    DictationController::Collaborators collaborators()
    {
        auto microphone = std::make_unique<FakeMicrophoneAuthorization>();
        microphone->setAuthorized(true);
        DictationController::Collaborators collaborators;
        collaborators.audioCaptureManager = std::make_unique<AudioCaptureManager>(
            [] { return std::make_unique<FakeAudioSource>(); }, std::move(microphone));
        collaborators.textInsertionManager = std::make_unique<TextInsertionManager>(
            std::make_unique<FakeAccessibility>(), std::make_unique<FakeKeySynthesizer>(),
            std::make_unique<FakePasteboard>());
        collaborators.hotkeyManager = hotkey.get();
        collaborators.soundManager = std::make_unique<SoundManager>(std::make_unique<FakeSoundPlayer>());
        collaborators.notifier = std::make_unique<FakeUserNotifier>();
        collaborators.pillFactory = [] { return std::make_unique<NoPill>(); };
        return collaborators;
    }

    // The file of the default preset's model, so that the launch loads it.
    void provideModel()
    {
        QFile file(models->modelURL(QStringLiteral("small"))->toLocalFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ggml");
    }

    // Launches with the model there and waits until it is loaded.
    void launchWithModel()
    {
        provideModel();
        delegate->applicationDidFinishLaunching();
        QTRY_VERIFY(models->isModelLoaded());
    }

    // Whether the hotkey service follows the desktop's hotkey events. Without a controller only:
    // a controller would start dictating.
    bool hotkeyServiceListens()
    {
        // Registered behind the service's back if need be, so that only its handlers decide.
        const bool wasRegistered = hotkeyBackend->isRegistered();
        if (!wasRegistered)
            hotkeyBackend->registerHotkey(HotkeyManager::defaultKeyCode, HotkeyManager::defaultModifiers);
        hotkeyBackend->press();
        QTest::qWait(20);
        const bool listens = hotkey->isHotkeyPressed();
        hotkeyBackend->release();
        QTest::qWait(20);
        if (!wasRegistered)
            hotkeyBackend->unregisterHotkey();
        return listens;
    }
};

QStringList visibleTitles()
{
    QStringList titles;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            titles.append(window->title());
    }
    titles.sort();
    return titles;
}

QString activeTitle()
{
    QWindow* window = QGuiApplication::focusWindow();
    return window ? window->title() : QString();
}

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void theLaunchCheckBringsOnboardingForward_data();
    void theLaunchCheckBringsOnboardingForward();
    void dictationIsSetUpOnce();
    void terminationTearsDictationDownOnce_data();
    void terminationTearsDictationDownOnce();
    void theControllerIsCleanedUpBeforeItIsDropped();
    void theUpdaterIsStartedOnceAtCreation();
};

void TestAppDelegate::cleanup()
{
    qDeleteAll(QGuiApplication::topLevelWindows());
}

void TestAppDelegate::theLaunchCheckBringsOnboardingForward_data()
{
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QStringList>("hiddenWindows");
    // Windows on screen before the check, shown in this order; the last one has the focus.
    QTest::addColumn<QStringList>("openWindows");
    QTest::addColumn<QStringList>("visibleAfter");
    QTest::addColumn<QString>("activeAfter");
    QTest::addColumn<int>("openOnboardingPosts");

    const QStringList onboarding{onboardingTitle};
    const QStringList settings{settingsTitle};
    const QStringList both{settingsTitle, onboardingTitle};
    const QStringList none;
    QTest::newRow("completed: a hidden onboarding window stays hidden")
        << true << onboarding << settings << settings << settingsTitle << 0;
    QTest::newRow("completed: an open onboarding window stays behind")
        << true << none << QStringList{onboardingTitle, settingsTitle} << both << settingsTitle << 0;
    QTest::newRow("completed, no window: nothing posted") << true << none << none << none << QString() << 0;
    QTest::newRow("not completed: a hidden onboarding window is shown and takes the focus")
        << false << onboarding << settings << both << onboardingTitle << 0;
    QTest::newRow("not completed: an onboarding window behind another comes forward")
        << false << none << QStringList{onboardingTitle, settingsTitle} << both << onboardingTitle << 0;
    QTest::newRow("not completed, onboarding the only window")
        << false << onboarding << none << onboarding << onboardingTitle << 0;
    QTest::newRow("not completed, only similar titles: posted, nothing opened")
        << false << QStringList{QStringLiteral("welcome to parlova"), QStringLiteral("Welcome to Parlova!")}
        << settings << settings << settingsTitle << 1;
    QTest::newRow("not completed, no window: posted, nothing opened")
        << false << none << none << none << QString() << 1;
}

void TestAppDelegate::theLaunchCheckBringsOnboardingForward()
{
    QFETCH(bool, completed);
    QFETCH(QStringList, hiddenWindows);
    QFETCH(QStringList, openWindows);
    QFETCH(QStringList, visibleAfter);
    visibleAfter.sort();
    QFETCH(QString, activeAfter);
    QFETCH(int, openOnboardingPosts);

    Rig rig;
    rig.delegate->appState().setHasCompletedOnboarding(completed);
    for (const QString& title : hiddenWindows) {
        auto* window = new QWindow;
        window->setTitle(title);
        window->resize(200, 100);
    }
    for (const QString& title : openWindows) {
        auto* window = new QWindow;
        window->setTitle(title);
        window->resize(200, 100);
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    const QStringList visibleBefore = visibleTitles();
    QSignalSpy posts(rig.delegate.get(), &AppDelegate::openOnboarding);

    QElapsedTimer clock;
    clock.start();
    rig.delegate->applicationDidFinishLaunching();
    QTest::qWait(200);
    // Early on nothing has happened yet (unless this machine stalled past the delay).
    if (clock.elapsed() < AppDelegate::onboardingCheckDelayMs - 100) {
        QCOMPARE(visibleTitles(), visibleBefore);
        QCOMPARE(posts.count(), 0);
    }

    QTRY_COMPARE(visibleTitles(), visibleAfter);
    QTRY_COMPARE(activeTitle(), activeAfter);
    QTest::qWait(AppDelegate::onboardingCheckDelayMs + 300);
    QCOMPARE(posts.count(), openOnboardingPosts);
    // The check runs once: nothing more happens later.
    QTest::qWait(AppDelegate::onboardingCheckDelayMs);
    QCOMPARE(posts.count(), openOnboardingPosts);
    QCOMPARE(visibleTitles(), visibleAfter);
}

void TestAppDelegate::dictationIsSetUpOnce()
{
    Rig rig;
    QCOMPARE(rig.delegate->dictationController(), nullptr);
    rig.delegate->applicationDidFinishLaunching();
    DictationController* first = rig.delegate->dictationController();
    QVERIFY(first);
    QCOMPARE(&first->appState(), &rig.delegate->appState());
    QCOMPARE(rig.hotkeyBackend->attempts().size(), 1);

    const QPointer<DictationController> guard(first);
    rig.delegate->setupDictation();
    rig.delegate->setupDictation();
    QVERIFY(guard);
    QCOMPARE(rig.delegate->dictationController(), first);
    QCOMPARE(rig.factoryCalls, 1);
    // The launch sequence ran once: the hotkey was registered once.
    QCOMPARE(rig.hotkeyBackend->attempts().size(), 1);
    QVERIFY(rig.hotkeyBackend->isRegistered());
}

void TestAppDelegate::terminationTearsDictationDownOnce_data()
{
    QTest::addColumn<bool>("launched");
    // "should" and "will": the platform's two termination callbacks, in the order called.
    QTest::addColumn<QStringList>("callbacks");
    QTest::addColumn<int>("unloads");

    QTest::newRow("should, then will") << true << QStringList{"should", "will"} << 1;
    QTest::newRow("will alone") << true << QStringList{"will"} << 1;
    QTest::newRow("should twice, then will") << true << QStringList{"should", "should", "will"} << 1;
    QTest::newRow("before launch") << false << QStringList{"should", "will"} << 0;
}

void TestAppDelegate::terminationTearsDictationDownOnce()
{
    QFETCH(bool, launched);
    QFETCH(QStringList, callbacks);
    QFETCH(int, unloads);

    Rig rig;
    // The probe sees a listening service.
    rig.hotkey->registerHotkey();
    QVERIFY(rig.hotkeyServiceListens());
    if (launched)
        rig.launchWithModel();

    StdoutCapture capture;
    for (const QString& callback : callbacks) {
        if (callback == QLatin1String("should"))
            QVERIFY(rig.delegate->applicationShouldTerminate());
        else
            rig.delegate->applicationWillTerminate();
    }
    const QStringList lines = capture.finish();

    QCOMPARE(lines.count(unloadLine), unloads);
    QVERIFY(!lines.contains(QStringLiteral("[WhisperManager] unloadModel called. Context exists: false")));
    QCOMPARE(rig.delegate->dictationController(), nullptr);
    QVERIFY(!rig.models->isModelLoaded());
    QVERIFY(!rig.hotkeyBackend->isRegistered());
    QVERIFY2(!rig.hotkeyServiceListens(), "the hotkey service still follows the hotkey");
}

void TestAppDelegate::theControllerIsCleanedUpBeforeItIsDropped()
{
    Rig rig;
    rig.launchWithModel();
    bool dropped = false;
    bool registeredAtDrop = true;
    bool loadedAtDrop = true;
    connect(rig.delegate->dictationController(), &QObject::destroyed, this, [&] {
        dropped = true;
        registeredAtDrop = rig.hotkeyBackend->isRegistered();
        loadedAtDrop = rig.models->isModelLoaded();
    });

    QVERIFY(rig.delegate->applicationShouldTerminate());
    QVERIFY(dropped);
    QVERIFY2(!registeredAtDrop, "the controller was dropped with its hotkey registered");
    QVERIFY2(!loadedAtDrop, "the controller was dropped with the model loaded");
}

void TestAppDelegate::theUpdaterIsStartedOnceAtCreation()
{
    Rig rig;
    QCOMPARE(rig.updaterStarts, 1);
    rig.delegate->applicationDidFinishLaunching();
    rig.delegate->setupDictation();
    QTest::qWait(AppDelegate::onboardingCheckDelayMs + 100);
    QVERIFY(rig.delegate->applicationShouldTerminate());
    rig.delegate->applicationWillTerminate();
    QCOMPARE(rig.updaterStarts, 1);
}

PARLOVA_TEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"

#include "Core/AppState.h"
#include "Core/DictationController.h"
#include "Core/RecordingPillPresenter.h"
#include "Core/TranscriptionSegment.h"
#include "Core/WhisperContext.h"
#include "Managers/AudioCaptureManager.h"
#include "Managers/HotkeyManager.h"
#include "Managers/SoundManager.h"
#include "Managers/TextInsertionManager.h"
#include "Managers/WhisperManager.h"
#include "Platform/Fake/FakeAccessibility.h"
#include "Platform/Fake/FakeAccessibilityElement.h"
#include "Platform/Fake/FakeAudioSource.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeKeySynthesizer.h"
#include "Platform/Fake/FakeMicrophoneAuthorization.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeProcessInfo.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserNotifier.h"
#include "Platform/Fake/MemoryUserDefaults.h"

#include "ScriptedRecognizer.h"
#include "StdoutCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr qint64 targetPid = 4242;

class FakePill : public RecordingPillPresenter {
public:
    explicit FakePill(int& shows, int& hides) : m_shows(shows), m_hides(hides) {}
    void show(AppState&) override { ++m_shows; m_visible = true; }
    bool hide() override
    {
        ++m_hides;
        const bool wasVisible = m_visible;
        m_visible = false;
        return wasVisible;
    }

private:
    int& m_shows;
    int& m_hides;
    bool m_visible = false;
};

// One controller over fakes of every platform facility and a scripted engine. The focused element is
// a text field of the frontmost application that behaves as a real one: AT-SPI-style writes change it,
// and synthesized Delete presses erase in front of its caret.
struct Rig {
    MemoryUserDefaults defaults;
    QTemporaryDir modelsDir;
    WhisperManager* models = nullptr;
    std::unique_ptr<AppState> state;

    // The answers the next engine's recognizer gives, and that recognizer.
    QList<ScriptedRecognizer::Answer> answers;
    bool holdLoads = false;
    ScriptedRecognizer* recognizer = nullptr;

    FakeAudioSource* audio = nullptr;
    FakeMicrophoneAuthorization* microphone = nullptr;
    FakeAccessibility* accessibility = nullptr;
    FakeKeySynthesizer* keys = nullptr;
    FakePasteboard* pasteboard = nullptr;
    FakeSoundPlayer* sounds = nullptr;
    FakeUserNotifier* notifier = nullptr;
    FakeGlobalHotkey* hotkeyBackend = nullptr;
    std::unique_ptr<HotkeyManager> hotkey;
    std::shared_ptr<FakeAccessibilityElement> field = std::make_shared<FakeAccessibilityElement>();
    int pillShows = 0;
    int pillHides = 0;
    std::unique_ptr<DictationController> controller;

    Rig()
    {
        models = new WhisperManager(modelsDir.path(), QUrl(QStringLiteral("http://127.0.0.1:9/")), [this] {
            auto scripted = std::make_unique<ScriptedRecognizer>();
            recognizer = scripted.get();
            scripted->script(answers);
            if (holdLoads)
                scripted->holdLoads();
            return WhisperContext::create(std::move(scripted), std::make_unique<FakeProcessInfo>());
        });
        state = std::make_unique<AppState>(defaults, models);

        auto microphoneAuthorization = std::make_unique<FakeMicrophoneAuthorization>();
        microphone = microphoneAuthorization.get();
        microphone->setAuthorized(true);
        auto capture = std::make_unique<AudioCaptureManager>(
            [this] {
                auto source = std::make_unique<FakeAudioSource>();
                source->setFormat({16000, 1});
                audio = source.get();
                return source;
            },
            std::move(microphoneAuthorization));

        auto fakeAccessibility = std::make_unique<FakeAccessibility>();
        accessibility = fakeAccessibility.get();
        field->text = QString();
        field->selection = TextRange{0, 0};
        accessibility->focused = field;
        accessibility->frontmostPid = targetPid;
        accessibility->focusedByPid.insert(targetPid, field);
        auto fakeKeys = std::make_unique<FakeKeySynthesizer>();
        keys = fakeKeys.get();
        keys->onStroke = [this](const FakeKeySynthesizer::Stroke& stroke) {
            if (stroke.key == KeySynthesizer::keyDelete && field->text && !field->text->isEmpty()) {
                field->text->chop(1);
                field->selection = TextRange{int(field->text->size()), 0};
            }
        };
        auto fakePasteboard = std::make_unique<FakePasteboard>();
        pasteboard = fakePasteboard.get();
        auto insertion = std::make_unique<TextInsertionManager>(std::move(fakeAccessibility), std::move(fakeKeys),
                                                                std::move(fakePasteboard));

        auto fakeHotkey = std::make_unique<FakeGlobalHotkey>();
        hotkeyBackend = fakeHotkey.get();
        hotkey = std::make_unique<HotkeyManager>(std::move(fakeHotkey));
        hotkey->registerHotkey();

        auto soundPlayer = std::make_unique<FakeSoundPlayer>();
        sounds = soundPlayer.get();
        auto fakeNotifier = std::make_unique<FakeUserNotifier>();
        notifier = fakeNotifier.get();

        DictationController::Collaborators collaborators;
        collaborators.audioCaptureManager = std::move(capture);
        collaborators.textInsertionManager = std::move(insertion);
        collaborators.hotkeyManager = hotkey.get();
        collaborators.soundManager = std::make_unique<SoundManager>(std::move(soundPlayer));
        collaborators.notifier = std::move(fakeNotifier);
        collaborators.pillFactory = [this] { return std::make_unique<FakePill>(pillShows, pillHides); };
        controller = std::make_unique<DictationController>(*state, std::move(collaborators));
        controller->updatePermissionStatus();
    }

    ~Rig()
    {
        // Release anything a test left held, so that the engine's worker can finish.
        if (recognizer) {
            for (int i = 0; i < 8; ++i) {
                recognizer->releaseRun();
                recognizer->releaseLoad();
            }
        }
        controller.reset();
        state.reset();
    }

    void createModelFile(const QString& modelId)
    {
        QFile file(models->modelURL(modelId)->toLocalFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ggml");
    }

    // Launch with the file of the default preset's engine model, and wait for its load.
    void launch()
    {
        createModelFile(QStringLiteral("small"));
        controller->setup();
        QTRY_VERIFY(models->isModelLoaded());
    }

    void press() { hotkeyBackend->press(); }
    void release() { hotkeyBackend->release(); }

    // seconds of 16 kHz audio from the microphone, in the buffer size the audio system uses.
    void speak(double seconds)
    {
        QList<AudioInputBuffer> buffers;
        const int frames = AudioCaptureManager::tapBufferSize;
        for (int left = int(seconds * 16000); left > 0; left -= frames)
            buffers.append(AudioInputBuffer{{16000, 1}, {QList<float>(frames, 0.25f)}});
        audio->deliver(buffers);
    }

    // 1.5 s of speech, one streaming pass of the engine, and its segment handled.
    bool speakOnePass()
    {
        const qsizetype before = recognizer->runs().size();
        speak(1.5);
        if (!QTest::qWaitFor([&] { return recognizer->runs().size() == before + 1; }, 5000))
            return false;
        QTest::qWait(20);
        return recognizer->runs().size() == before + 1;
    }

    bool waitFor(TranscriptionState wanted)
    {
        return QTest::qWaitFor([&] { return state->transcriptionState() == wanted; }, 5000);
    }
};

// Makes the rig's field a terminal as VTE shows one on the accessibility bus: writes are refused,
// and Ctrl+Shift+V pastes what the clipboard held when the keys arrived, landAfterMs later (as the
// program echoes it; never for a negative delay). Delete still erases in front of the cursor.
void makeTerminal(Rig& rig, int landAfterMs, std::function<void()> onPaste = {})
{
    rig.field->terminal = true;
    rig.field->roleName = QStringLiteral("AXTextArea");
    rig.field->text = QStringLiteral("$ ");
    rig.field->selection = TextRange{2, 0};
    rig.field->acceptsValue = rig.field->acceptsSelectedText = false;
    const auto erase = rig.keys->onStroke;
    rig.keys->onStroke = [&rig, landAfterMs, erase, onPaste](const FakeKeySynthesizer::Stroke& stroke) {
        erase(stroke);
        if (stroke.key != KeySynthesizer::keyV || landAfterMs < 0)
            return;
        if (onPaste)
            onPaste();
        const QString pasted = rig.pasteboard->string();
        QTimer::singleShot(landAfterMs, [&rig, pasted] {
            rig.field->text = *rig.field->text + pasted;
            rig.field->selection = TextRange{int(rig.field->text->size()), 0};
        });
    };
}

ScriptedRecognizer::Answer say(const QString& text)
{
    return {{text}, 0};
}

} // namespace

class TestDictationController : public QObject {
    Q_OBJECT

private slots:
    void holdToTalkDictatesIntoTheFocusedField()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world."))};
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QCOMPARE(rig.pillShows, 1);
        QCOMPARE(rig.sounds->played(), QStringList{QStringLiteral("Pop")});
        rig.speak(1.0);
        QTRY_VERIFY(rig.state->recordingDuration() > 0);

        rig.release();
        QTRY_VERIFY(rig.state->transcriptionState() == TranscriptionState::idle);
        QCOMPARE(rig.field->text, QStringLiteral("Hello world."));
        QCOMPARE(rig.state->lastTranscript(), QStringLiteral("Hello world."));
        QCOMPARE(rig.state->transcriptionHistory().size(), 1);
        QCOMPARE(rig.sounds->played(), (QStringList{QStringLiteral("Pop"), QStringLiteral("Tink")}));
        QVERIFY(rig.keys->strokes.isEmpty());

        const QStringList lines = output.finish().filter(QStringLiteral("[Dictation]"));
        QCOMPARE(lines.first(), QStringLiteral("[Dictation] Started recording in batch mode"));
        QVERIFY(lines.contains(QStringLiteral("[Dictation] Stopped recording, got 16384 samples. Mode: batch")));
        QCOMPARE(lines.last(), QStringLiteral("[Dictation] Final transcription: 'Hello world.'"));
    }

    void toggleStartsAndStopsOnPresses()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral("Hi there."))};
        rig.state->setRecordingMode(RecordingMode::toggle);
        rig.launch();

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.release();
        QTest::qWait(50);
        QCOMPARE(rig.state->transcriptionState(), TranscriptionState::listening);
        rig.speak(0.5);
        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        QCOMPARE(rig.field->text, QStringLiteral("Hi there."));
        QCOMPARE(rig.pillHides, 1);
    }

    void modelIsLoadedJustInTime()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral("Ok."))};
        rig.createModelFile(QStringLiteral("small"));
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QCOMPARE(rig.models->selectedModelId(), QStringLiteral("small"));
        const QStringList lines = output.finish().filter(QStringLiteral("[Dictation]"));
        QCOMPARE(lines.mid(0, 3),
                 (QStringList{QStringLiteral("[Dictation] Model not loaded, attempting to load selected model..."),
                              QStringLiteral("[Dictation] Successfully loaded model JIT"),
                              QStringLiteral("[Dictation] Started recording in batch mode")}));
    }

    void startIsRefusedWithoutTheModelFile()
    {
        Rig rig;
        // Neither the medium engine model nor the one assigned to the preset is there.
        rig.state->setSelectedModel(ModelPreset::large);
        rig.createModelFile(QStringLiteral("base"));
        StdoutCapture output;

        rig.press();
        QTRY_VERIFY(output.lines().contains(
            QStringLiteral("[Dictation] Cannot start recording: model not downloaded.")));
        QCOMPARE(rig.state->transcriptionState(), TranscriptionState::idle);
        QCOMPARE(rig.pillShows, 0);
        QVERIFY(rig.sounds->played().isEmpty());
    }

    // The balanced preset's catalog model is what onboarding downloads; without the engine model's
    // own file the controller loads that one, at launch and just in time.
    void assignedCatalogModelStandsInForAMissingEngineModel()
    {
        Rig rig;
        rig.createModelFile(QStringLiteral("small-q8_0"));
        rig.controller->setup();
        QTRY_VERIFY(rig.models->isModelLoaded());
        QCOMPARE(rig.models->selectedModelId(), QStringLiteral("small-q8_0"));
    }

    void secondPressWhileStartingDoesNotStartTwice()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral("Once."))};
        rig.holdLoads = true;
        rig.createModelFile(QStringLiteral("small"));
        StdoutCapture output;

        rig.press();
        QTRY_VERIFY(rig.recognizer);
        rig.release();
        rig.press();
        QTRY_VERIFY(output.lines().contains(
            QStringLiteral("[Dictation] Cannot start recording: already recording (state: idle)")));
        rig.recognizer->releaseLoad();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QTest::qWait(100);
        QCOMPARE(rig.pillShows, 1);
        QCOMPARE(rig.sounds->played(), QStringList{QStringLiteral("Pop")});
        QCOMPARE(output.lines().filter(QStringLiteral("[Dictation] Started recording")).size(), 1);

        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        const double duration = rig.state->recordingDuration();
        QTest::qWait(120);
        QCOMPARE(rig.state->recordingDuration(), duration); // no tick left running
    }

    void pressWhileTranscribingIsRefused()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral("Slow."))};
        rig.state->setRecordingMode(RecordingMode::toggle);
        rig.launch();
        rig.recognizer->holdRuns();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(0.5);
        rig.release();
        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::transcribing));
        rig.release();
        rig.press();
        QTRY_VERIFY(output.lines().contains(
            QStringLiteral("[Dictation] Cannot start recording: already recording (state: transcribing)")));
        rig.recognizer->releaseRun();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        QCOMPARE(rig.field->text, QStringLiteral("Slow."));
    }

    void realtimeReplacesStreamedWordsByTheFinalText()
    {
        Rig rig;
        // Three streaming passes confirm "Hello" and then "world"; the batch pass gives the final text.
        rig.answers = {say(QStringLiteral("Hello")), say(QStringLiteral("Hello world")),
                       say(QStringLiteral("Hello world")), say(QStringLiteral(" Hello world, friend."))};
        rig.state->setEnableRealtimeStreaming(true);
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(rig.speakOnePass());
        QTRY_COMPARE(rig.field->text, QStringLiteral("Hello world"));
        QCOMPARE(rig.state->partialTranscript(), QStringLiteral("Hello world"));

        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        QCOMPARE(rig.field->text, QStringLiteral("Hello world, friend."));
        QCOMPARE(rig.keys->strokes.size(), 11);
        QVERIFY(rig.state->partialTranscript().isEmpty());

        const QStringList lines = output.finish().filter(QStringLiteral("[Dictation]"));
        QVERIFY(lines.contains(QStringLiteral("[Dictation] Streaming start: 'Hello' (5 chars)")));
        QVERIFY(lines.contains(QStringLiteral("[Dictation] Confirmed: +' world' (total: 11)")));
        QVERIFY(lines.contains(QStringLiteral("[Dictation] Deleting 11 characters of streaming text")));
    }

    void realtimeKeepsStreamedWordsWhenTheFinalTextIsEmpty()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral("Hello")), say(QStringLiteral("Hello world")), say(QString())};
        rig.state->setEnableRealtimeStreaming(true);
        rig.launch();

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QVERIFY(rig.speakOnePass());
        QVERIFY(rig.speakOnePass());
        QTRY_COMPARE(rig.field->text, QStringLiteral("Hello"));
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        QCOMPARE(rig.field->text, QStringLiteral("Hello"));
        QVERIFY(rig.keys->strokes.isEmpty());
    }

    void realtimeNeverDeletesInAnElementThatLostTheFocus()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral("Hello")), say(QStringLiteral("Hello world")),
                       say(QStringLiteral("Hello world."))};
        rig.state->setEnableRealtimeStreaming(true);
        rig.launch();

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QVERIFY(rig.speakOnePass());
        QVERIFY(rig.speakOnePass());
        QTRY_COMPARE(rig.field->text, QStringLiteral("Hello"));

        // The user clicks into another field that holds text of their own.
        auto other = std::make_shared<FakeAccessibilityElement>();
        other->text = QStringLiteral("mine");
        other->selection = TextRange{4, 0};
        rig.accessibility->focused = other;
        rig.accessibility->focusedByPid.insert(targetPid, other);
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        QVERIFY(rig.keys->strokes.isEmpty());
        QCOMPARE(rig.field->text, QStringLiteral("Hello"));
        QCOMPARE(other->text, QStringLiteral("mineHello world."));
    }

    // Each row is one streamed segment's confirmed text, what it types and the count after it.
    void streamedSegmentsTypeOnlyWhatIsNew()
    {
        Rig rig;
        rig.controller->m_isStreamingActive = true;
        const struct {
            const char* confirmed;
            const char* field;
            int count;
        } steps[] = {
            {"Hello", "Hello", 5},
            {"Hello world", "Hello world", 11},
            {"Hello world", "Hello world", 11},
            {"Hi there", "Hello world Hi there", 20},
            {"Hi there 👍🏽", "Hello world Hi there 👍🏽", 22},
        };
        for (const auto& step : steps) {
            rig.controller->handleTranscriptionSegment(
                TranscriptionSegment(QString::fromUtf8(step.confirmed), QString(), 0, 1, false));
            QCOMPARE(rig.field->text, QString::fromUtf8(step.field));
            QCOMPARE(rig.controller->m_streamingInsertedCount, step.count);
        }

        // A tail without confirmed words only shows; a segment after the stop changes nothing.
        rig.controller->handleTranscriptionSegment(TranscriptionSegment(QString(), QStringLiteral("maybe"), 0, 1, true));
        QCOMPARE(rig.state->partialTranscript(), QStringLiteral("maybe"));
        rig.controller->m_isStreamingActive = false;
        rig.controller->handleTranscriptionSegment(TranscriptionSegment(QStringLiteral("Later"), QString(), 0, 1, false));
        QCOMPARE(rig.state->partialTranscript(), QStringLiteral("maybe"));
    }

    void streamedTextThatDidNotLandIsNotCounted()
    {
        Rig rig;
        rig.controller->m_isStreamingActive = true;
        rig.field->acceptsValue = rig.field->acceptsSelectedText = false;
        rig.keys->posts = false;
        rig.controller->handleTranscriptionSegment(TranscriptionSegment(QStringLiteral("Hello"), QString(), 0, 1, false));
        QCOMPARE(rig.controller->m_streamingInsertedCount, 0);
    }

    // While the hotkey is held its keyboard grab takes the focus from the target's field, so the
    // field would look unfocused and streamed text would not land: every press hands it back.
    void pressHandsTheKeyboardBack_data()
    {
        QTest::addColumn<RecordingMode>("mode");
        QTest::newRow("hold to talk") << RecordingMode::holdToTalk;
        QTest::newRow("toggle") << RecordingMode::toggle;
    }

    void pressHandsTheKeyboardBack()
    {
        QFETCH(RecordingMode, mode);
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world."))};
        rig.state->setRecordingMode(mode);
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QCOMPARE(rig.hotkeyBackend->keyboardGrabReleases(), 1);
        rig.speak(0.5);
        if (mode == RecordingMode::toggle) {
            rig.release();
            rig.press();
            QTRY_COMPARE(rig.hotkeyBackend->keyboardGrabReleases(), 2);
        }
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        QCOMPARE(rig.field->text, QStringLiteral("Hello world."));
    }

    void focusCheck_data()
    {
        QTest::addColumn<bool>("hasFrontmost");
        QTest::addColumn<bool>("hasElement");
        QTest::addColumn<QVariant>("role");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("editable");

        QTest::newRow("text field") << true << true << QVariant("AXTextField") << true << true << false;
        QTest::newRow("text area") << true << true << QVariant("AXTextArea") << true << true << false;
        QTest::newRow("static text") << true << true << QVariant("AXStaticText") << true << true << false;
        QTest::newRow("button") << true << true << QVariant("AXButton") << true << false << false;
        QTest::newRow("button, check off") << true << true << QVariant("AXButton") << false << true << false;
        QTest::newRow("no role") << true << true << QVariant() << true << true << false;
        QTest::newRow("no focused element") << true << false << QVariant() << true << true << false;
        QTest::newRow("no frontmost application") << false << false << QVariant() << true << true << false;
        // Editable text counts whatever its role: office suites report their body text as paragraphs.
        QTest::newRow("editable paragraph") << true << true << QVariant("AXUnknown") << true << true << true;
        QTest::newRow("paragraph, not editable") << true << true << QVariant("AXUnknown") << true << false << false;
        QTest::newRow("editable button") << true << true << QVariant("AXButton") << true << true << true;
    }

    void focusCheck()
    {
        QFETCH(bool, hasFrontmost);
        QFETCH(bool, hasElement);
        QFETCH(QVariant, role);
        QFETCH(bool, required);
        QFETCH(bool, starts);
        QFETCH(bool, editable);

        Rig rig;
        rig.state->setRequireTextFieldFocus(required);
        rig.launch();
        rig.field->roleName = role.isValid() ? std::optional<QString>(role.toString()) : std::nullopt;
        rig.field->editable = editable;
        if (!hasElement)
            rig.accessibility->focusedByPid.clear();
        if (!hasFrontmost)
            rig.accessibility->frontmostPid.reset();
        StdoutCapture output;

        rig.press();
        QTest::qWait(50);
        QCOMPARE(rig.state->transcriptionState() == TranscriptionState::listening, starts);
        QCOMPARE(rig.notifier->delivered().size(), starts ? 0 : 1);
        if (!starts) {
            QCOMPARE(rig.notifier->delivered().first().first, QStringLiteral("Parlova"));
            QCOMPARE(rig.notifier->delivered().first().second,
                     QStringLiteral("Please click on a text field before recording. You can disable this check in "
                                    "Settings."));
            QVERIFY(output.lines().contains(QStringLiteral("[Dictation] Text field not focused, showing notification")));
        }
    }

    void microphoneIsAskedForFirst_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }

    void microphoneIsAskedForFirst()
    {
        QFETCH(bool, granted);
        Rig rig;
        rig.launch();
        rig.microphone->setAuthorized(false);
        rig.microphone->setGrantsRequests(granted);
        rig.controller->updatePermissionStatus();
        QVERIFY(!rig.state->hasMicrophonePermission());
        StdoutCapture output;

        rig.press();
        QTRY_COMPARE(rig.microphone->requestCount(), 1);
        QTest::qWait(50);
        QCOMPARE(rig.state->hasMicrophonePermission(), granted);
        QCOMPARE(rig.state->transcriptionState() == TranscriptionState::listening, granted);
        QVERIFY(output.lines().contains(granted ? QStringLiteral("[Dictation] Permission granted, starting recording...")
                                                : QStringLiteral("[Dictation] Permission denied by user")));
    }

    void downloadedPresetsFollowTheEngineModelFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("presets");
        QTest::newRow("small only") << QStringList{"small"} << QStringList{"Small"};
        QTest::newRow("base only") << QStringList{"base"} << QStringList{};
        QTest::newRow("small and medium") << QStringList{"small", "medium"} << QStringList{"Small", "Medium"};
    }

    void downloadedPresetsFollowTheEngineModelFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, presets);
        Rig rig;
        for (const QString& id : files)
            rig.createModelFile(id);
        rig.controller->setup();
        QStringList found = rig.state->downloadedModelsRawValues();
        found.sort();
        presets.sort();
        QCOMPARE(found, presets);
    }

    // The history keeps what was dictated into an application; a final text that did not land
    // there is not recorded as if it had.
    void historyKeepsOnlyTextThatLanded_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("landed");
        QTest::newRow("written into the field") << "field" << true;
        QTest::newRow("pasted into a terminal") << "terminal" << true;
        QTest::newRow("terminal ignored the paste") << "deaf terminal" << false;
        QTest::newRow("paste keys could not be posted") << "nothing" << false;
    }

    void historyKeepsOnlyTextThatLanded()
    {
        QFETCH(QString, target);
        QFETCH(bool, landed);
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world."))};
        if (target == QLatin1String("terminal"))
            makeTerminal(rig, 20);
        if (target == QLatin1String("deaf terminal"))
            makeTerminal(rig, -1);
        if (target == QLatin1String("nothing")) {
            rig.field->acceptsValue = rig.field->acceptsSelectedText = false;
            rig.keys->posts = false;
        }
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(1.0);
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        QCOMPARE(rig.state->transcriptionHistory().size(), landed ? 1 : 0);
        QVERIFY(output.finish().contains(QStringLiteral("[Dictation] Final transcription: 'Hello world.'")));
    }

    // A terminal paste is waited for with the event loop running: what arrives meanwhile (the
    // next segment, the stop) is handled after it, so each piece is typed once, in order, and the
    // final deletion covers every piece that landed.
    void aSegmentDuringATerminalPasteFollowsIt()
    {
        Rig rig;
        rig.controller->m_isStreamingActive = true;
        bool first = true;
        makeTerminal(rig, 100, [&] {
            if (std::exchange(first, false)) {
                QTimer::singleShot(20, [&] {
                    rig.controller->handleTranscriptionSegment(
                        TranscriptionSegment(QStringLiteral("Hello world"), QString(), 0, 1, false));
                });
            }
        });

        rig.controller->handleTranscriptionSegment(TranscriptionSegment(QStringLiteral("Hello"), QString(), 0, 1, false));

        QCOMPARE(rig.field->text.value_or(QString()), QStringLiteral("$ Hello world"));
        QCOMPARE(rig.controller->m_streamingInsertedCount, 11);
        QCOMPARE(rig.state->partialTranscript(), QStringLiteral("Hello world"));
    }

    void theStopDuringATerminalPasteErasesThatPieceToo()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral("Hello")), say(QStringLiteral("Hello world")),
                       say(QStringLiteral("Hello world."))};
        rig.state->setEnableRealtimeStreaming(true);
        // The second pass confirms "Hello"; the hotkey is let go while its paste is on its way.
        bool first = true;
        makeTerminal(rig, 150, [&] {
            if (std::exchange(first, false))
                QTimer::singleShot(20, [&] { rig.release(); });
        });
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QVERIFY(rig.speakOnePass());
        rig.speak(1.5);
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        QCOMPARE(rig.field->text.value_or(QString()), QStringLiteral("$ Hello world."));
        QVERIFY(output.finish().contains(QStringLiteral("[Dictation] Deleting 5 characters of streaming text")));
    }
};

QTEST_MAIN(TestDictationController)
#include "tst_dictationcontroller.moc"

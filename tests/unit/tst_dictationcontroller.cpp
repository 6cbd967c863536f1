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
#include "TestMain.h"
#include "TestSupport.h"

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
    Recognizer::LoadResult loadResult = Recognizer::LoadResult::loaded;
    int enginesMade = 0;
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
        // The hotkey service reads its combination from the standard store.
        UserDefaults::setStandard(&defaults);
        models = new WhisperManager(modelsDir.path(), QUrl(QStringLiteral("http://127.0.0.1:9/")), [this] {
            auto scripted = std::make_unique<ScriptedRecognizer>();
            recognizer = scripted.get();
            scripted->script(answers);
            scripted->setLoadResult(loadResult);
            ++enginesMade;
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
        hotkey.reset();
        UserDefaults::setStandard(nullptr);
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
        if (!QTest::qWaitFor([&] { return recognizer->runs().size() == before + 1; }, hangGuardMs))
            return false;
        QTest::qWait(20);
        return recognizer->runs().size() == before + 1;
    }

    bool waitFor(TranscriptionState wanted)
    {
        return QTest::qWaitFor([&] { return state->transcriptionState() == wanted; }, hangGuardMs);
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
        // Dropped with the rig: a test may end before a slow terminal echoes.
        QTimer::singleShot(landAfterMs, rig.controller.get(), [&rig, pasted] {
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

    void lackOfMemoryIsReportedAndTheLoadTriedAgainAtTheNextPress()
    {
        Rig rig;
        rig.loadResult = Recognizer::LoadResult::outOfMemory;
        rig.createModelFile(QStringLiteral("small"));
        rig.models->refreshModelStates();
        const QPair<QString, QString> notification{
            QStringLiteral("Parlova"),
            QStringLiteral("The model Small could not be loaded: there is not enough free memory. Close other "
                           "applications and try again, or choose a smaller model in Settings.")};
        StdoutCapture output;

        for (int press = 1; press <= 2; ++press) {
            rig.press();
            rig.release();
            QTRY_COMPARE(rig.notifier->delivered().size(), press);
            QCOMPARE(rig.notifier->delivered().last(), notification);
            // Each press gives the file to the engine again, and the file is not taken for damaged.
            QCOMPARE(rig.enginesMade, press);
            QCOMPARE(rig.models->stateOf(QStringLiteral("small")), QStringLiteral("downloaded"));
        }
        QCOMPARE(output.lines().filter(QStringLiteral("[Dictation] Failed to load model JIT: outOfMemory")).size(), 2);
        QCOMPARE(rig.state->transcriptionState(), TranscriptionState::idle);

        // Once memory is free, the same file loads.
        rig.loadResult = Recognizer::LoadResult::loaded;
        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QCOMPARE(rig.enginesMade, 3);
        QCOMPARE(rig.notifier->delivered().size(), 2);
    }

    void damagedModelIsReportedAtEachPressAndNotLoadedAgain()
    {
        Rig rig;
        rig.loadResult = Recognizer::LoadResult::modelUnreadable;
        rig.createModelFile(QStringLiteral("small"));
        const QPair<QString, QString> notification{
            QStringLiteral("Parlova"),
            QStringLiteral("The model Small could not be loaded. Its file may be damaged: please download it again "
                           "in Settings.")};
        StdoutCapture output;

        for (int press = 1; press <= 3; ++press) {
            rig.press();
            rig.release();
            QTRY_COMPARE(rig.notifier->delivered().size(), press);
            QCOMPARE(rig.notifier->delivered().last(), notification);
        }
        QCOMPARE(rig.state->transcriptionState(), TranscriptionState::idle);
        QCOMPARE(rig.pillShows, 0);
        QVERIFY(rig.sounds->played().isEmpty());
        // Only the first press gave the file to the engine.
        QCOMPARE(rig.enginesMade, 1);
        QCOMPARE(output.lines().filter(QStringLiteral("[Dictation] Failed to load model JIT: modelLoadFailed")).size(), 3);
        QCOMPARE(rig.models->stateOf(QStringLiteral("small")), QStringLiteral("failed"));
        QCOMPARE(rig.models->errorOf(QStringLiteral("small")),
                 QStringLiteral("Failed to load whisper model. The file may be damaged: download the model again."));

        // A new file is tried again, and one that loads is used.
        rig.loadResult = Recognizer::LoadResult::loaded;
        QFile file(rig.models->modelURL(QStringLiteral("small"))->toLocalFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ggml, another file");
        file.close();
        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QCOMPARE(rig.enginesMade, 2);
        QCOMPARE(rig.notifier->delivered().size(), 3);
        QCOMPARE(rig.models->stateOf(QStringLiteral("small")), QStringLiteral("downloaded"));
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
        // The streamed words are taken away by their place in the field, not by Delete presses.
        QVERIFY(rig.keys->strokes.isEmpty());
        QVERIFY(rig.field->writes.contains(QStringLiteral("value:")));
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

    // The final deletion erases streamed text only: it runs when every streamed piece went where
    // the focus is at the end (the element, or for pastes the window), and is skipped otherwise,
    // with the final text inserted all the same. Pastes are taken away by Delete presses, text
    // written into the field by its place there. Steps are streamed confirmed texts, or ">A" and
    // ">B" for the user moving the focus to field A or B (B holds text of the user's own).
    void finalDeletionOnlyWhereEveryPieceLanded_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("deletes");

        QTest::newRow("one element") << true << QStringList{"Hello", "Hello world"} << true;
        QTest::newRow("two elements") << true << QStringList{"Hello", ">B", "Hello world"} << false;
        QTest::newRow("two elements, back in the first") << true << QStringList{"Hello", ">B", "Hello world", ">A"}
                                                         << false;
        QTest::newRow("focus moved after the last piece") << true << QStringList{"Hello", "Hello world", ">B"}
                                                          << false;
        QTest::newRow("pastes into one window") << false << QStringList{"Hello", "Hello world"} << true;
        QTest::newRow("pastes, then the focus moved") << false << QStringList{"Hello", "Hello world", ">B"} << false;
        QTest::newRow("pastes into two windows") << false << QStringList{"Hello", ">B", "Hello world", ">A"} << false;
    }

    void finalDeletionOnlyWhereEveryPieceLanded()
    {
        QFETCH(bool, accessible);
        QFETCH(QStringList, steps);
        QFETCH(bool, deletes);
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world, friend."))};
        rig.state->setEnableRealtimeStreaming(true);
        rig.launch();

        // Two fields, each in a window of its own; pastes and Delete presses reach the focused one.
        const std::shared_ptr<FakeAccessibilityElement> a = rig.field;
        auto b = std::make_shared<FakeAccessibilityElement>();
        b->text = QStringLiteral("mine");
        b->selection = TextRange{4, 0};
        const QHash<QChar, std::pair<std::shared_ptr<FakeAccessibilityElement>, quint64>> fields{
            {'A', {a, 1}}, {'B', {b, 2}}};
        std::shared_ptr<FakeAccessibilityElement> focused;
        const auto focus = [&](QChar name) {
            focused = fields.value(name).first;
            rig.accessibility->focused = focused;
            rig.accessibility->focusedByPid.insert(targetPid, focused);
            rig.accessibility->window = fields.value(name).second;
        };
        focus('A');
        rig.keys->onStroke = [&](const FakeKeySynthesizer::Stroke& stroke) {
            if (stroke.key == KeySynthesizer::keyDelete && !focused->text->isEmpty())
                focused->text->chop(1);
            else if (stroke.key == KeySynthesizer::keyV)
                focused->text = *focused->text + rig.pasteboard->string();
            focused->selection = TextRange{focused->text->size(), 0};
        };
        rig.accessibility->trusted = accessible;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(0.5);
        for (const QString& step : steps) {
            if (step.startsWith('>'))
                focus(step.at(1));
            else
                rig.controller->handleTranscriptionSegment(TranscriptionSegment(step, QString(), 0, 1, false));
        }
        const QString before = *focused->text;
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        const qsizetype presses = std::count(rig.keys->strokes.cbegin(), rig.keys->strokes.cend(),
            FakeKeySynthesizer::Stroke{KeySynthesizer::keyDelete, 0});
        QCOMPARE(presses, deletes && !accessible ? 11 : 0);
        QVERIFY2(b->text->startsWith(QStringLiteral("mine")), qPrintable(*b->text));
        const QString kept = deletes ? before.chopped(11) : before;
        QCOMPARE(*focused->text, kept + QStringLiteral("Hello world, friend."));
    }

    // The user types on right after letting go of the hotkey. The keys wait until the final text
    // is in, a pasted one fetched, and then follow it. When the wait outlasted the type-ahead and
    // the keys reached the field first, nothing is erased blind: a field that is read back gets the
    // final text in the streamed words' place, a pasted-into one keeps the streamed words, and the
    // final text is kept in the history only.
    void keysTypedAfterTheReleaseFollowTheFinalText_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<bool>("leaks");
        QTest::addColumn<QString>("expected");

        for (const char* mode : {"Hold to Talk", "Toggle"}) {
            QTest::addRow("%s, accessible field", mode) << mode << true << false << "Dear Hello world, friend.abc";
            QTest::addRow("%s, pasted into", mode) << mode << false << false << "Dear Hello world, friend.abc";
        }
        QTest::newRow("keys in first, accessible field") << "Hold to Talk" << true << true << "Dear Hello world, friend.abc";
        QTest::newRow("keys in first, pasted into") << "Hold to Talk" << false << true << "Dear Helloabc";
    }

    void keysTypedAfterTheReleaseFollowTheFinalText()
    {
        QFETCH(QString, mode);
        QFETCH(bool, accessible);
        QFETCH(bool, leaks);
        QFETCH(QString, expected);
        Rig rig;
        rig.answers = {say(QStringLiteral("Hello")), say(QStringLiteral("Hello world")),
                       say(QStringLiteral(" Hello world, friend."))};
        rig.state->setEnableRealtimeStreaming(true);
        rig.state->setRecordingMode(*recordingModeFromRawValue(mode));
        rig.launch();
        rig.field->text = QStringLiteral("Dear ");
        rig.field->selection = TextRange{5, 0};
        rig.accessibility->trusted = accessible;
        rig.accessibility->window = 1;
        // The target fetches a paste a little after its keys, as a real one does.
        rig.pasteboard->waitForReaders();
        rig.keys->onStroke = [&rig](const FakeKeySynthesizer::Stroke& stroke) {
            if (stroke.key == KeySynthesizer::keyDelete)
                rig.field->text->chop(1);
            if (stroke.key != KeySynthesizer::keyV)
                return;
            const QString pasted = rig.pasteboard->string();
            QTimer::singleShot(100, rig.controller.get(), [&rig, pasted] {
                rig.pasteboard->readByTarget();
                rig.field->text = *rig.field->text + pasted;
                rig.field->selection = TextRange{int(rig.field->text->size()), 0};
            });
        };
        const auto typeAbc = [&rig] {
            const qsizetype caret = rig.field->selection->location;
            rig.field->text->insert(caret, QStringLiteral("abc"));
            rig.field->selection = TextRange{caret + 3, 0};
        };
        QString textAtRelease;
        bool pasteUnreadAtRelease = false;
        rig.hotkeyBackend->onTypeAheadReleased = [&] {
            textAtRelease = *rig.field->text;
            pasteUnreadAtRelease = rig.pasteboard->isUnread();
            if (!leaks)
                typeAbc();
        };

        rig.press();
        if (mode == QLatin1String("Toggle"))
            rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        QVERIFY(rig.speakOnePass());
        QVERIFY(rig.speakOnePass());
        QTRY_COMPARE(rig.field->text, QStringLiteral("Dear Hello"));
        QTest::qWait(150);
        rig.recognizer->holdRuns();
        if (mode == QLatin1String("Toggle"))
            rig.press();
        else
            rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::transcribing));
        QVERIFY(rig.hotkeyBackend->isTypeAheadArmed());
        if (leaks) {
            rig.hotkeyBackend->setTypeAheadLeaks(true);
            typeAbc();
        }
        rig.recognizer->releaseRun();
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        QCOMPARE(*rig.field->text, expected);
        QVERIFY(!rig.hotkeyBackend->isTypeAheadArmed());
        if (!leaks) {
            QCOMPARE(textAtRelease, QStringLiteral("Dear Hello world, friend."));
            QVERIFY(!pasteUnreadAtRelease);
        }
        QCOMPARE(rig.state->transcriptionHistory().first().text(), QStringLiteral("Hello world, friend."));
        QCOMPARE(rig.notifier->delivered().size(), expected.contains(QStringLiteral("friend")) ? 0 : 1);
    }

    // Within the one field, the streamed words are taken away by their place, wherever the user
    // put the caret meanwhile, and only while they are there as typed; otherwise they stay. The
    // final text goes in at the caret. Steps are streamed confirmed texts, "@N" for the user
    // putting the caret at N, "!N" for the user changing the character at N, and "busy" for the
    // application not answering the next write (it answers again right after it).
    void finalDeletionFollowsTheStreamedWordsInTheField_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("removed");

        QTest::newRow("caret left at the streamed words") << QStringList{"Hello", "Hello world"}
                                                          << "Dear Hello world, friend." << true;
        QTest::newRow("caret moved into the streamed words") << QStringList{"Hello", "Hello world", "@8"}
                                                             << "Dear Hello world, friend." << true;
        QTest::newRow("caret moved into the user's text") << QStringList{"Hello", "Hello world", "@2"}
                                                          << "DeHello world, friend.ar " << true;
        QTest::newRow("caret moved, the next words went there") << QStringList{"Hello", "@0", "Hello world"}
                                                                << "Hello world, friend.Dear " << true;
        QTest::newRow("streamed words edited") << QStringList{"Hello", "Hello world", "!6"}
                                               << "Dear H?llo worldHello world, friend." << false;
        QTest::newRow("a write got no answer") << QStringList{"Hello", "busy", "Hello world"}
                                               << "Dear Hello worldHello world, friend." << false;
        QTest::newRow("nothing typed after a write got no answer")
            << QStringList{"Hello", "busy", "Hello world", "Hello world, friend"}
            << "Dear Hello worldHello world, friend." << false;
    }

    void finalDeletionFollowsTheStreamedWordsInTheField()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        QFETCH(bool, removed);
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world, friend."))};
        rig.state->setEnableRealtimeStreaming(true);
        rig.launch();
        rig.field->text = QStringLiteral("Dear ");
        rig.field->selection = TextRange{5, 0};
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(0.5);
        for (const QString& step : steps) {
            if (step.startsWith('@')) {
                rig.field->selection = TextRange{step.mid(1).toLongLong(), 0};
            } else if (step.startsWith('!')) {
                (*rig.field->text)[step.mid(1).toInt()] = QLatin1Char('?');
            } else if (step == QLatin1String("busy")) {
                rig.field->answersWrites = false;
            } else {
                rig.controller->handleTranscriptionSegment(TranscriptionSegment(step, QString(), 0, 1, false));
                if (std::exchange(rig.field->busy, false)) {
                    // The application catches up, and its caret follows what it was given.
                    rig.field->answersWrites = true;
                    rig.field->selection = TextRange{rig.field->text->size(), 0};
                }
            }
        }
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        QCOMPARE(rig.field->text, expected);
        QVERIFY(rig.keys->strokes.isEmpty());
        QCOMPARE(output.finish().contains(QStringLiteral("[Dictation] Deleting 11 characters of streaming text")),
            removed);
    }

    // A field that cuts what it is given counts only what it kept, so that the final deletion
    // stops at the user's own text.
    void streamedPiecesCountWhatTheFieldKept()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world, friend."))};
        rig.state->setEnableRealtimeStreaming(true);
        rig.launch();
        rig.field->text = QStringLiteral("Hi ");
        rig.field->selection = TextRange{3, 0};
        rig.field->maximumLength = 11;
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(0.5);
        for (const char* confirmed : {"Hello", "Hello world"})
            rig.controller->handleTranscriptionSegment(
                TranscriptionSegment(QString::fromUtf8(confirmed), QString(), 0, 1, false));
        QCOMPARE(rig.field->text, QStringLiteral("Hi Hello wo"));
        QCOMPARE(rig.controller->m_streamingInsertedCount, 8);
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        QVERIFY(rig.keys->strokes.isEmpty());
        QCOMPARE(rig.field->text, QStringLiteral("Hi Hello wo"));
        const QStringList lines = output.finish().filter(QStringLiteral("[Dictation]"));
        QVERIFY(lines.contains(QStringLiteral("[Dictation] Confirmed: +' world' (total: 8)")));
        QVERIFY(lines.contains(QStringLiteral("[Dictation] Deleting 8 characters of streaming text")));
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

    // Handing the held hotkey's keyboard to the focused window lets the keys of the combination
    // that are still down reach it as they go up: a lone Alt release there opens its menu bar.
    // Only synthesized keys take the keyboard; a dictation that types none leaves it held.
    void pressKeepsTheKeyboard_data()
    {
        QTest::addColumn<RecordingMode>("mode");
        QTest::newRow("hold to talk") << RecordingMode::holdToTalk;
        QTest::newRow("toggle") << RecordingMode::toggle;
    }

    void pressKeepsTheKeyboard()
    {
        QFETCH(RecordingMode, mode);
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world."))};
        rig.state->setRecordingMode(mode);
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(0.5);
        if (mode == RecordingMode::toggle) {
            rig.release();
            rig.press();
        }
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        QCOMPARE(rig.field->text, QStringLiteral("Hello world."));
        QCOMPARE(rig.hotkeyBackend->keyboardGrabReleases(), 0);
    }

    void focusCheck_data()
    {
        QTest::addColumn<bool>("hasFrontmost");
        QTest::addColumn<bool>("hasElement");
        QTest::addColumn<QVariant>("role");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("windowClass");

        QTest::newRow("text field") << true << true << QVariant("AXTextField") << true << true << false << QStringList{};
        QTest::newRow("text area") << true << true << QVariant("AXTextArea") << true << true << false << QStringList{};
        QTest::newRow("static text") << true << true << QVariant("AXStaticText") << true << true << false << QStringList{};
        QTest::newRow("button") << true << true << QVariant("AXButton") << true << false << false << QStringList{};
        QTest::newRow("button, check off") << true << true << QVariant("AXButton") << false << true << false << QStringList{};
        QTest::newRow("no role") << true << true << QVariant() << true << true << false << QStringList{};
        QTest::newRow("no focused element") << true << false << QVariant() << true << true << false << QStringList{};
        QTest::newRow("no frontmost application") << false << false << QVariant() << true << true << false << QStringList{};
        // Editable text counts whatever its role: office suites report their body text as paragraphs.
        QTest::newRow("editable paragraph") << true << true << QVariant("AXUnknown") << true << true << true << QStringList{};
        QTest::newRow("paragraph, not editable") << true << true << QVariant("AXUnknown") << true << false << false << QStringList{};
        // An Emacs frame edits text, though its focused element is a panel that shows none.
        QTest::newRow("panel of an Emacs frame") << true << true << QVariant("AXUnknown") << true << true << false
                                                 << QStringList{"emacs", "Emacs"};
        QTest::newRow("panel of an Emacs frame started as emacs-gtk")
            << true << true << QVariant("AXUnknown") << true << true << false << QStringList{"emacs-gtk", "Emacs-gtk"};
        QTest::newRow("panel of an Emacs frame started as emacs-gtk+x11")
            << true << true << QVariant("AXUnknown") << true << true << false << QStringList{"emacs-gtk_x11", "Emacs-gtk+x11"};
        QTest::newRow("panel of an Emacs frame started as emacs-snapshot")
            << true << true << QVariant("AXUnknown") << true << true << false << QStringList{"emacs-snapshot", "Emacs-snapshot"};
        QTest::newRow("panel of an application whose name starts like Emacs's")
            << true << true << QVariant("AXUnknown") << true << false << false << QStringList{"emacsnotes", "Emacsnotes"};
        QTest::newRow("panel of another application named emacs by -name")
            << true << true << QVariant("AXUnknown") << true << false << false << QStringList{"emacs", "Notes"};
        QTest::newRow("editable button") << true << true << QVariant("AXButton") << true << true << true << QStringList{};
    }

    void focusCheck()
    {
        QFETCH(bool, hasFrontmost);
        QFETCH(bool, hasElement);
        QFETCH(QVariant, role);
        QFETCH(bool, required);
        QFETCH(bool, starts);
        QFETCH(bool, editable);
        QFETCH(QStringList, windowClass);

        Rig rig;
        rig.state->setRequireTextFieldFocus(required);
        rig.launch();
        rig.field->roleName = role.isValid() ? std::optional<QString>(role.toString()) : std::nullopt;
        rig.field->editable = editable;
        rig.accessibility->windowClass = windowClass;
        if (!hasElement)
            rig.accessibility->focusedByPid.clear();
        if (!hasFrontmost)
            rig.accessibility->frontmostPid.reset();
        StdoutCapture output;

        rig.press();
        // The start, or the refusal's notification.
        if (starts)
            QVERIFY(rig.waitFor(TranscriptionState::listening));
        else
            QTRY_COMPARE_WITH_TIMEOUT(rig.notifier->delivered().size(), 1, hangGuardMs);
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
        // The start, or the refusal's line.
        if (granted)
            QVERIFY(rig.waitFor(TranscriptionState::listening));
        else
            QTRY_VERIFY_WITH_TIMEOUT(output.lines().contains(QStringLiteral("[Dictation] Permission denied by user")),
                                     hangGuardMs);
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

    // A hotkey the desktop will not register at launch: the default stands in when it can, and
    // the user is told either way.
    void unavailableHotkeyAtLaunch_data()
    {
        QTest::addColumn<bool>("storedTaken");
        QTest::addColumn<bool>("defaultTaken");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<bool>("registered");

        const QString stored = HotkeyManager::string(2, 768);
        const QString standard = HotkeyManager::string(49, 2048);
        QTest::newRow("registered") << false << false << QString() << true;
        QTest::newRow("stored one taken, default free")
            << true << false
            << QStringLiteral("The hotkey %1 is not available, so %2 starts dictation for now. You can choose "
                              "another hotkey in Settings.").arg(stored, standard)
            << true;
        QTest::newRow("both taken")
            << true << true
            << QStringLiteral("Neither the hotkey %1 nor %2 is available, so dictation has no hotkey. Choose "
                              "another hotkey in Settings.").arg(stored, standard)
            << false;
    }

    void unavailableHotkeyAtLaunch()
    {
        QFETCH(bool, storedTaken);
        QFETCH(bool, defaultTaken);
        QFETCH(QString, notification);
        QFETCH(bool, registered);

        Rig rig;
        rig.hotkey->updateHotkey(2, 768);
        if (storedTaken)
            rig.hotkeyBackend->refuse(2, 768);
        if (defaultTaken)
            rig.hotkeyBackend->refuse(49, 2048);
        rig.createModelFile(QStringLiteral("small"));
        rig.controller->setup();

        const QList<QPair<QString, QString>> expected =
            notification.isEmpty() ? QList<QPair<QString, QString>>{}
                                   : QList<QPair<QString, QString>>{{QStringLiteral("Parlova"), notification}};
        QCOMPARE(rig.notifier->delivered(), expected);
        QCOMPARE(rig.hotkeyBackend->isRegistered(), registered);
        if (registered) {
            // The hotkey that is registered is the one that starts a dictation.
            QTRY_VERIFY(rig.models->isModelLoaded());
            rig.press();
            QVERIFY(rig.waitFor(TranscriptionState::listening));
        }
    }

    void unavailableDefaultHotkeyAtLaunch()
    {
        Rig rig;
        rig.hotkeyBackend->refuse(49, 2048);
        rig.controller->setup();
        QCOMPARE(rig.notifier->delivered(),
                 (QList<QPair<QString, QString>>{
                     {QStringLiteral("Parlova"),
                      QStringLiteral("The hotkey %1 is not available, so dictation has no hotkey. Choose another "
                                     "hotkey in Settings.").arg(HotkeyManager::string(49, 2048))}}));
        QVERIFY(!rig.hotkeyBackend->isRegistered());
    }

    // Every final text goes into the history, so that one that landed nowhere can still be copied
    // from there; the user is told when it could not be typed. A write the field never answered
    // may have landed: it is neither typed again nor reported.
    void historyKeepsEveryFinalTextAndTellsWhatWasNotTyped_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("landed");
        QTest::addColumn<int>("kept");
        QTest::newRow("written into the field") << "field" << "Hello world." << true << 1;
        QTest::newRow("pasted into a terminal") << "terminal" << "Hello world." << true << 1;
        QTest::newRow("field too busy to answer") << "busy field" << "Hello world." << true << 1;
        QTest::newRow("paste keys could not be posted") << "nothing" << "Hello world." << false << 1;
        QTest::newRow("no window has the focus") << "no window" << "Hello world." << false << 1;
        QTest::newRow("one character, not typed") << "nothing" << "A" << false << 0;
    }

    void historyKeepsEveryFinalTextAndTellsWhatWasNotTyped()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(bool, landed);
        QFETCH(int, kept);
        Rig rig;
        rig.answers = {say(QLatin1Char(' ') + text)};
        if (target == QLatin1String("terminal"))
            makeTerminal(rig, 20);
        if (target == QLatin1String("busy field"))
            rig.field->answersWrites = false;
        if (target == QLatin1String("nothing")) {
            rig.field->acceptsValue = rig.field->acceptsSelectedText = false;
            rig.keys->posts = false;
        }
        if (target == QLatin1String("no window")) {
            // The focused window closed: its element is gone, and keys would reach nothing.
            rig.accessibility->focused = nullptr;
            rig.accessibility->focusNowhere = true;
        }
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(1.0);
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        const QList<TranscriptionHistoryItem> history = rig.state->transcriptionHistory();
        QCOMPARE(history.size(), kept);
        if (kept)
            QCOMPARE(history.first().text(), text);
        QStringList told;
        for (const auto& [title, informative] : rig.notifier->delivered()) {
            QCOMPARE(title, QStringLiteral("Parlova"));
            told << informative;
        }
        QStringList expected;
        if (!landed) {
            expected << (kept ? QStringLiteral("The dictated text could not be typed into the focused application. "
                                               "You can copy it from the History tab in Settings.")
                              : QStringLiteral("The dictated text could not be typed into the focused application."));
        }
        QCOMPARE(told, expected);
        if (target == QLatin1String("busy field")) {
            QCOMPARE(rig.field->writes, QStringList{"value:" + text});
            QVERIFY(rig.keys->strokes.isEmpty());
        }
        QVERIFY(output.finish().contains(QStringLiteral("[Dictation] Final transcription: '%1'").arg(text)));
    }

    // Realtime mode into a terminal: nothing is streamed there, because what was typed into a
    // terminal cannot be told from what its programs print, and so cannot be taken back safely.
    // The live words show in the pill; at the end the final text is pasted once, after the user's
    // own characters, whenever the terminal gets round to echoing it.
    void realtimeIntoATerminalPastesOnlyTheFinalText_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<int>("landAfterMs");
        QTest::addColumn<bool>("pastes");

        QTest::newRow("on the accessibility bus") << "on the bus" << 20 << true;
        QTest::newRow("on the bus, slow to echo") << "on the bus" << 1500 << true;
        QTest::newRow("off the bus, known by its window") << "off the bus" << 20 << true;
        // xterm binds no paste keys: any would reach its shell as control characters.
        QTest::newRow("xterm") << "xterm" << 20 << false;
    }

    void realtimeIntoATerminalPastesOnlyTheFinalText()
    {
        QFETCH(QString, terminal);
        QFETCH(int, landAfterMs);
        QFETCH(bool, pastes);
        Rig rig;
        rig.answers = {say(QStringLiteral("Hello")), say(QStringLiteral("Hello world")),
                       say(QStringLiteral("Hello world")), say(QStringLiteral(" Hello world."))};
        rig.state->setEnableRealtimeStreaming(true);
        makeTerminal(rig, landAfterMs);
        rig.field->text = QStringLiteral("$ echo user ");
        rig.field->selection = TextRange{12, 0};
        if (terminal != QLatin1String("on the bus")) {
            rig.accessibility->focused = nullptr;
            rig.accessibility->focusedByPid.clear();
            rig.accessibility->windowClass = terminal == QLatin1String("xterm")
                                                 ? QStringList{"xterm", "XTerm"}
                                                 : QStringList{"xfce4-terminal", "Xfce4-terminal"};
        }
        rig.launch();
        StdoutCapture output;

        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(rig.speakOnePass());
        QCOMPARE(rig.state->partialTranscript(), QStringLiteral("Hello world"));
        QVERIFY(rig.keys->strokes.isEmpty());

        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));
        const QList<FakeKeySynthesizer::Stroke> paste{
            {KeySynthesizer::keyV, KeySynthesizer::controlFlag | KeySynthesizer::shiftFlag}};
        QCOMPARE(rig.keys->strokes, pastes ? paste : QList<FakeKeySynthesizer::Stroke>{});
        QCOMPARE(rig.field->writes, QStringList{});
        const QString expected = QStringLiteral("$ echo user ") + (pastes ? QStringLiteral("Hello world.") : QString());
        QTRY_COMPARE_WITH_TIMEOUT(rig.field->text, expected, landAfterMs + 2000);
        // Kept either way: one that could not be typed can be copied from the history.
        QCOMPARE(rig.state->transcriptionHistory().size(), 1);

        const QStringList lines = output.finish().filter(QStringLiteral("[Dictation]"));
        QCOMPARE(lines.filter(QStringLiteral("[Dictation] Streaming")), QStringList{});
        QCOMPARE(lines.filter(QStringLiteral("[Dictation] Deleting")), QStringList{});
        QVERIFY(lines.contains(QStringLiteral("[Dictation] Final transcription: 'Hello world.'")));
    }

    // The user moves from a field into a terminal while speaking: the words streamed into the
    // field stay there, nothing is streamed into the terminal, and the final text is pasted there.
    void realtimeStopsStreamingWhenTheFocusMovesToATerminal()
    {
        Rig rig;
        rig.answers = {say(QStringLiteral(" Hello world."))};
        rig.state->setEnableRealtimeStreaming(true);
        rig.launch();
        rig.press();
        QVERIFY(rig.waitFor(TranscriptionState::listening));
        rig.speak(0.5);
        rig.controller->handleTranscriptionSegment(TranscriptionSegment(QStringLiteral("Hello"), QString(), 0, 1, false));
        QCOMPARE(rig.field->text, QStringLiteral("Hello"));

        auto terminal = std::make_shared<FakeAccessibilityElement>();
        terminal->terminal = true;
        terminal->text = QStringLiteral("$ ");
        terminal->selection = TextRange{2, 0};
        rig.accessibility->focused = terminal;
        rig.accessibility->focusedByPid.insert(targetPid, terminal);
        rig.keys->onStroke = [&](const FakeKeySynthesizer::Stroke& stroke) {
            if (stroke.key == KeySynthesizer::keyV)
                terminal->text = *terminal->text + rig.pasteboard->string();
        };
        rig.controller->handleTranscriptionSegment(
            TranscriptionSegment(QStringLiteral("Hello world"), QString(), 0, 1, false));
        rig.release();
        QVERIFY(rig.waitFor(TranscriptionState::idle));

        QCOMPARE(rig.field->text, QStringLiteral("Hello"));
        QCOMPARE(terminal->text, QStringLiteral("$ Hello world."));
        QCOMPARE(terminal->writes, QStringList{});
        QCOMPARE(rig.keys->strokes.size(), 1);
    }
};

PARLOVA_TEST_MAIN(TestDictationController)
#include "tst_dictationcontroller.moc"

#include "DictationController.h"

#include "Core/AppState.h"
#include "Core/RecordingPillPresenter.h"
#include "Core/TranscriptionSegment.h"
#include "Core/WhisperContextError.h"
#include "Managers/AudioCaptureManager.h"
#include "Managers/HotkeyManager.h"
#include "Managers/PasteKeysByWindowClass.h"
#include "Managers/SoundManager.h"
#include "Managers/TextCorrector.h"
#include "Managers/TextInsertionManager.h"
#include "Managers/WhisperError.h"
#include "Managers/WhisperManager.h"
#include "Models/ModelCatalog.h"
#include "Platform/Platform.h"
#include "Platform/UserNotifier.h"
#include "Support/Characters.h"
#include "Support/Log.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QCoroTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <new>

// Every awaited future is a named local: GCC 12 destroys temporaries of a co_await expression twice.

namespace {

constexpr int recordingTimerIntervalMs = 50;
constexpr double recordingTimerInterval = 0.05;
constexpr int pauseAfterDeletionMs = 50;
// How long the end of a realtime dictation waits for the target to fetch a pasted final text
// before the keys typed meanwhile are let through, and how often it looks.
constexpr int pasteFetchWaitMs = 1000;
constexpr int pasteFetchPollMs = 20;

const QString notificationTitle = QStringLiteral("Parlova");
const QString notificationText =
    QStringLiteral("Please click on a text field before recording. You can disable this check in Settings.");

// The model's display name goes in.
const QString modelLoadNotificationText =
    QStringLiteral("The model %1 could not be loaded. Its file may be damaged: please download it again in Settings.");
const QString modelMemoryNotificationText =
    QStringLiteral("The model %1 could not be loaded: there is not enough free memory. Close other applications "
                   "and try again, or choose a smaller model in Settings.");

bool isLackOfMemory(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WhisperContextError& error) {
        return error.code() == WhisperContextError::Code::outOfMemory;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A final text that could not be typed into the focused application, kept in the history or (one
// character) not.
const QString notTypedNotificationText = QStringLiteral(
    "The dictated text could not be typed into the focused application. You can copy it from the History tab in Settings.");
const QString notTypedShortNotificationText =
    QStringLiteral("The dictated text could not be typed into the focused application.");

// Roles that count as a text element for the focus check, in the order they are tried.
const QStringList textElementRoles{QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"),
                                   QStringLiteral("AXComboBox"), QStringLiteral("AXSearchField"),
                                   QStringLiteral("AXStaticText")};

// The error of a failed wait as log lines write it: the case name for our own errors.
QString describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WhisperError& error) {
        return error.caseName();
    } catch (const WhisperContextError& error) {
        return error.caseName();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

DictationController::Collaborators::Collaborators() = default;
DictationController::Collaborators::Collaborators(Collaborators&&) noexcept = default;
DictationController::Collaborators& DictationController::Collaborators::operator=(Collaborators&&) noexcept = default;
DictationController::Collaborators::~Collaborators() = default;

DictationController::Collaborators DictationController::standardCollaborators(PillFactory pillFactory)
{
    Collaborators collaborators;
    collaborators.audioCaptureManager = std::make_unique<AudioCaptureManager>();
    collaborators.textInsertionManager = std::make_unique<TextInsertionManager>();
    collaborators.hotkeyManager = &HotkeyManager::shared();
    collaborators.soundManager = std::make_unique<SoundManager>();
    collaborators.notifier = createUserNotifier();
    collaborators.pillFactory = std::move(pillFactory);
    return collaborators;
}

DictationController::DictationController(AppState& appState, Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_audioCaptureManager(std::move(collaborators.audioCaptureManager))
    , m_textInsertionManager(std::move(collaborators.textInsertionManager))
    , m_hotkeyManager(*collaborators.hotkeyManager)
    , m_soundManager(std::move(collaborators.soundManager))
    , m_notifier(std::move(collaborators.notifier))
    , m_pillFactory(std::move(collaborators.pillFactory))
{
    setupHotkeyHandlers();
}

DictationController::~DictationController()
{
    stopRecordingTimer();
}

WhisperModelType DictationController::engineModelType(ModelPreset preset)
{
    switch (preset) {
    case ModelPreset::small: return WhisperModelType::base;
    case ModelPreset::medium: return WhisperModelType::small;
    case ModelPreset::large: return WhisperModelType::medium;
    }
    Q_UNREACHABLE();
    return WhisperModelType::base;
}

// Launch

void DictationController::setup()
{
    showHotkeyNotification(m_hotkeyManager.registerHotkey());
    updatePermissionStatus();
    m_appState.whisperManager()->refreshModelStates();
    updateAppStateFromWhisperManager();
    loadSelectedModelIfNeeded();
}

void DictationController::updatePermissionStatus()
{
    m_appState.setHasMicrophonePermission(m_audioCaptureManager->hasPermission());
    m_appState.setHasAccessibilityPermission(m_textInsertionManager->hasAccessibilityPermission());
}

void DictationController::cleanup()
{
    m_hotkeyManager.unregisterHotkey();
    m_appState.whisperManager()->unloadModel();
}

void DictationController::updateAppStateFromWhisperManager()
{
    ModelPresetSet presets;
    for (WhisperModelType type : allWhisperModelTypes) {
        if (!m_appState.whisperManager()->isModelDownloaded(type))
            continue;
        if (const auto preset = modelPresetFromRawValue(displayName(type)))
            presets.insert(*preset);
    }
    m_appState.setDownloadedModels(presets);
}

std::optional<QString> DictationController::modelIdToLoad(ModelPreset preset) const
{
    const WhisperManager& models = *m_appState.whisperManager();
    if (models.isModelDownloaded(engineModelType(preset)))
        return id(engineModelType(preset));
    // Onboarding and the settings download the preset's assigned catalog model, which need not be
    // the engine model type's file.
    const QString assigned = m_appState.modelId(preset);
    if (models.isModelDownloaded(assigned))
        return assigned;
    return std::nullopt;
}

void DictationController::loadSelectedModelIfNeeded()
{
    const auto modelId = modelIdToLoad(m_appState.selectedModel());
    if (!modelId)
        return;
    // The model service logs its own lines; a failure leaves the first dictation to try again.
    m_appState.whisperManager()->loadModel(*modelId).onFailed([](const std::exception&) {});
}

// Hotkey

void DictationController::setupHotkeyHandlers()
{
    QPointer<DictationController> self(this);
    m_hotkeyManager.setOnHotkeyPressed([self] {
        QMetaObject::invokeMethod(
            self, [self] { if (self) self->handleHotkeyPressed(); }, Qt::QueuedConnection);
    });
    m_hotkeyManager.setOnHotkeyReleased([self] {
        QMetaObject::invokeMethod(
            self, [self] { if (self) self->handleHotkeyReleased(); }, Qt::QueuedConnection);
    });
}

void DictationController::handleHotkeyPressed()
{
    if (m_appState.recordingMode() == RecordingMode::toggle && m_appState.isRecording())
        stopRecording();
    else
        startRecording();
}

void DictationController::handleHotkeyReleased()
{
    if (m_appState.recordingMode() == RecordingMode::holdToTalk && m_appState.isRecording())
        stopRecording();
}

// Start

void DictationController::startRecording()
{
    if (!m_appState.hasMicrophonePermission()) {
        logLine(QStringLiteral("[Dictation] Microphone permission not granted, requesting..."));
        QPointer<DictationController> self(this);
        [](QPointer<DictationController> self) -> QCoro::Task<void> {
            QFuture<bool> answer = self->m_audioCaptureManager->requestPermission();
            const bool granted = co_await answer;
            if (!self)
                co_return;
            self->m_appState.setHasMicrophonePermission(granted);
            if (!granted) {
                logLine(QStringLiteral("[Dictation] Permission denied by user"));
                co_return;
            }
            logLine(QStringLiteral("[Dictation] Permission granted, starting recording..."));
            QCoro::Task<void> start = self->startRecordingInternal();
            co_await start;
        }(self);
        return;
    }

    if (m_appState.requireTextFieldFocus() && !isTextFieldFocused()) {
        showTextFieldNotification();
        return;
    }

    startRecordingInternal();
}

QCoro::Task<void> DictationController::startRecordingInternal()
{
    if (m_appState.transcriptionState() != TranscriptionState::idle || m_isStarting) {
        logLine(QStringLiteral("[Dictation] Cannot start recording: already recording (state: %1)")
                    .arg(m_appState.transcriptionStateName()));
        co_return;
    }

    QPointer<DictationController> self(this);
    m_isStarting = true;
    // Releases the claim on every way out, unless the controller is gone.
    const auto release = qScopeGuard([self] {
        if (self)
            self->m_isStarting = false;
    });
    WhisperManager* models = m_appState.whisperManager();

    if (!models->isModelLoaded()) {
        logLine(QStringLiteral("[Dictation] Model not loaded, attempting to load selected model..."));
        const auto modelId = modelIdToLoad(m_appState.selectedModel());
        if (!modelId) {
            logLine(QStringLiteral("[Dictation] Cannot start recording: model not downloaded."));
            co_return;
        }
        std::exception_ptr failure;
        try {
            QFuture<void> loading = models->loadModel(*modelId);
            co_await loading;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            logLine(QStringLiteral("[Dictation] Failed to load model JIT: %1").arg(describe(failure)));
            showModelLoadNotification(*modelId, isLackOfMemory(failure));
            co_return;
        }
        logLine(QStringLiteral("[Dictation] Successfully loaded model JIT"));
    }

    m_lastInsertedText.clear();
    m_streamingInsertedCount = 0;
    m_streamedInsertions.clear();
    m_isStreamingActive = m_appState.enableRealtimeStreaming();
    m_appState.setPartialTranscript(QString());

    const QString language = m_appState.selectedLanguageRawValue();
    QFuture<void> languageSet = models->setLanguage(language);
    co_await languageSet;
    if (!self)
        co_return;
    const QStringList dictionary = m_appState.customDictionary();
    QFuture<void> dictionarySet = models->setCustomDictionary(dictionary);
    co_await dictionarySet;
    if (!self)
        co_return;

    std::optional<AudioCaptureFailure> failure;
    if (m_appState.enableRealtimeStreaming()) {
        const WhisperManager::SegmentCallback onSegment = [self](const TranscriptionSegment& segment) {
            const TranscriptionSegment copy = segment;
            QMetaObject::invokeMethod(
                self, [self, copy] { if (self) self->handleTranscriptionSegment(copy); }, Qt::QueuedConnection);
        };
        QFuture<void> streamingStarted = models->startStreaming(language, onSegment);
        co_await streamingStarted;
        if (!self)
            co_return;
        failure = m_audioCaptureManager->startRecordingWithAsyncStreaming([self](const QList<float>& chunk) {
            if (self)
                self->m_appState.whisperManager()->addStreamingSamples(chunk);
        });
        if (failure) {
            logLine(QStringLiteral("[Dictation] Failed to start recording: %1").arg(failure->description()));
            // Without audio the engine would stay streaming until the next realtime start.
            models->stopStreaming();
            co_return;
        }
        logLine(QStringLiteral("[Dictation] Started recording with realtime streaming"));
    } else {
        failure = m_audioCaptureManager->startRecording();
        if (failure) {
            logLine(QStringLiteral("[Dictation] Failed to start recording: %1").arg(failure->description()));
            co_return;
        }
        logLine(QStringLiteral("[Dictation] Started recording in batch mode"));
    }

    m_appState.setTranscriptionState(TranscriptionState::listening);
    // Keys typed from the hotkey's release on wait until the final text is in (finishRecording).
    if (m_isStreamingActive && m_appState.recordingMode() == RecordingMode::holdToTalk && m_hotkeyManager.isHotkeyPressed())
        m_hotkeyManager.armTypeAhead();
    showRecordingPill();
    startRecordingTimer();
    if (m_appState.playSounds())
        m_soundManager->playStartSound();
}

// Streaming

void DictationController::handleTranscriptionSegment(const TranscriptionSegment& segment)
{
    if (!m_isStreamingActive)
        return;

    const QString confirmed = segment.text().trimmed();
    const QString tail = segment.uncommitted().trimmed();
    QStringList shown;
    for (const QString& part : {confirmed, tail}) {
        if (!part.isEmpty())
            shown << part;
    }
    m_appState.setPartialTranscript(shown.join(QLatin1Char(' ')));

    if (confirmed.isEmpty() || confirmed == m_lastInsertedText)
        return;

    // Nothing is streamed into a terminal: what was typed there cannot be told from what its
    // programs print, so the final deletion could not take it back safely. The live words show in
    // the pill, and the final text is pasted once.
    if (m_textInsertionManager->isFocusInTerminal())
        return;

    // Only characters that landed count, as the field shows them: the final deletion must never
    // remove text we did not type.
    const auto type = [this](const QString& piece) {
        // After a write the target never answered, nothing more is typed there in this
        // dictation: the words show in the pill, and the final text follows at the end.
        const bool hung = std::any_of(m_streamedInsertions.cbegin(), m_streamedInsertions.cend(),
            [](const InsertionResult& earlier) { return earlier.uncertain; });
        if (hung)
            return 0;
        const InsertionResult result = m_textInsertionManager->insert(piece);
        if (result.landed)
            m_streamedInsertions.append(result);
        return int(result.characters);
    };

    if (!m_lastInsertedText.isEmpty() && confirmed.startsWith(m_lastInsertedText)) {
        const QString piece = confirmed.mid(leadingCharacters(confirmed, characterCount(m_lastInsertedText)).size());
        if (piece.isEmpty()) {
            m_lastInsertedText = confirmed;
            return;
        }
        m_streamingInsertedCount += type(piece);
        logLine(QStringLiteral("[Dictation] Confirmed: +'%1' (total: %2)")
                    .arg(leadingCharacters(piece, 25))
                    .arg(m_streamingInsertedCount));
    } else if (m_lastInsertedText.isEmpty()) {
        m_streamingInsertedCount = type(confirmed);
        logLine(QStringLiteral("[Dictation] Streaming start: '%1' (%2 chars)")
                    .arg(leadingCharacters(confirmed, 40))
                    .arg(m_streamingInsertedCount));
    } else {
        m_streamingInsertedCount += type(QLatin1Char(' ') + confirmed);
        logLine(QStringLiteral("[Dictation] Streaming edge: '%1' (total: %2)")
                    .arg(leadingCharacters(confirmed, 30))
                    .arg(m_streamingInsertedCount));
    }
    m_lastInsertedText = confirmed;
}

// Stop

void DictationController::stopRecording()
{
    if (m_appState.transcriptionState() != TranscriptionState::listening)
        return;

    const bool streamed = m_isStreamingActive;
    const int deleteCount = m_streamingInsertedCount;
    m_isStreamingActive = false;
    // The user may type on at once: those keys must follow the final text, not be erased with the
    // streamed words or land in front of them. They wait until the final text is in.
    if (streamed)
        m_hotkeyManager.armTypeAhead();
    stopRecordingTimer();

    const QList<float> samples = m_audioCaptureManager->stopRecording();
    logLine(QStringLiteral("[Dictation] Stopped recording, got %1 samples. Mode: %2")
                .arg(samples.size())
                .arg(streamed ? QStringLiteral("streaming") : QStringLiteral("batch")));

    WhisperManager* models = m_appState.whisperManager();
    if (streamed)
        models->stopStreaming();
    m_appState.setTranscriptionState(TranscriptionState::transcribing);
    finishRecording(samples, streamed, deleteCount, m_streamedInsertions);
}

QCoro::Task<void> DictationController::finishRecording(QList<float> samples, bool streamed, int deleteCount,
                                                       QList<InsertionResult> streamedInsertions)
{
    QPointer<DictationController> self(this);
    QString text;
    try {
        QFuture<QString> transcription = m_appState.whisperManager()->transcribe(samples);
        text = co_await transcription;
    } catch (...) {
        // The engine reports failures as empty text; anything else still ends the dictation.
        text.clear();
    }
    if (!self)
        co_return;

    if (text.isEmpty()) {
        // The streamed words stay: they are all the user gets of this dictation.
        logLine(QStringLiteral("[Dictation] Empty final transcription"));
    } else {
        // Keys typed since the release reached the field when the wait for the final text outlasted
        // the type-ahead: then nothing in front of the caret is the streamed words for sure.
        const bool typedOver = streamed && deleteCount >= 1 && m_hotkeyManager.typeAheadLeaked();
        if (streamed && deleteCount >= 1 && !typedOver)
            removeStreamedText(deleteCount, streamedInsertions);

        QString finalText = text;
        if (m_appState.enableTextCorrection()) {
            const QString corrected = TextCorrector::correct(text, m_appState.selectedLanguageRawValue());
            if (corrected != text)
                logLine(QStringLiteral("[Dictation] Text corrected: '%1' -> '%2'").arg(text, corrected));
            finalText = corrected;
        }
        const bool landed = typedOver ? typeOverStreamedText(deleteCount, streamedInsertions, finalText)
                                      : m_textInsertionManager->insertText(finalText);
        m_appState.setLastTranscript(finalText);
        // Every final text is kept, so that one that went nowhere can still be copied.
        const bool kept = m_appState.addToHistory(finalText);
        if (!landed)
            showNotTypedNotification(kept);
        logLine(QStringLiteral("[Dictation] Final transcription: '%1'").arg(finalText));
    }

    if (streamed) {
        // The keys typed meanwhile follow the final text, so a pasted one is fetched first.
        for (int waited = 0; m_textInsertionManager->isPasteUnread() && waited < pasteFetchWaitMs;
             waited += pasteFetchPollMs) {
            QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(pasteFetchPollMs));
            co_await pause;
            if (!self)
                co_return;
        }
        m_hotkeyManager.releaseTypeAhead();
    }

    m_appState.setTranscriptionState(TranscriptionState::idle);
    m_appState.setPartialTranscript(QString());
    m_lastInsertedText.clear();
    hideRecordingPill();
    if (m_appState.playSounds())
        m_soundManager->playStopSound();
}

void DictationController::removeStreamedText(int count, const QList<InsertionResult>& insertions)
{
    // Streamed text is only taken away where all of it was typed: never in an element or window
    // the user moved to, never when the pieces went to more than one place, and never when a
    // piece may or may not have landed.
    const bool uncertain = std::any_of(insertions.cbegin(), insertions.cend(),
        [](const InsertionResult& insertion) { return insertion.uncertain; });
    if (uncertain || !m_textInsertionManager->haveFocus(insertions))
        return;
    // Written into a field that was read back: taken away by its place in the field, wherever the
    // caret is now, and left where it is once the user changed it.
    const bool inPlace = std::all_of(insertions.cbegin(), insertions.cend(),
        [](const InsertionResult& insertion) { return insertion.range.has_value(); });
    if (inPlace) {
        if (m_textInsertionManager->removeInsertedText(insertions))
            logLine(QStringLiteral("[Dictation] Deleting %1 characters of streaming text").arg(count));
        return;
    }
    logLine(QStringLiteral("[Dictation] Deleting %1 characters of streaming text").arg(count));
    m_textInsertionManager->deleteBackwards(count);
    QThread::msleep(pauseAfterDeletionMs);
}

bool DictationController::typeOverStreamedText(int count, const QList<InsertionResult>& insertions,
                                               const QString& finalText)
{
    const bool uncertain = std::any_of(insertions.cbegin(), insertions.cend(),
        [](const InsertionResult& insertion) { return insertion.uncertain; });
    // Where the streamed words would stay in any case, the final text goes to the caret.
    if (uncertain || !m_textInsertionManager->haveFocus(insertions))
        return m_textInsertionManager->insertText(finalText);
    const bool inPlace = std::all_of(insertions.cbegin(), insertions.cend(),
        [](const InsertionResult& insertion) { return insertion.range.has_value(); });
    if (!inPlace) {
        // Pasted: erasing in front of the caret would erase what the user typed. The streamed
        // words stay, and the final text is kept in the history only.
        return false;
    }
    // Read back from the field: the final text takes the streamed words' place, in front of what
    // the user typed after them.
    if (!m_textInsertionManager->replaceInsertedText(insertions, finalText))
        return m_textInsertionManager->insertText(finalText);
    logLine(QStringLiteral("[Dictation] Deleting %1 characters of streaming text").arg(count));
    return true;
}

// Pill and timer

void DictationController::showRecordingPill()
{
    if (!m_pillWindowController && m_pillFactory)
        m_pillWindowController = m_pillFactory();
    if (m_pillWindowController)
        m_pillWindowController->show(m_appState);
}

void DictationController::hideRecordingPill()
{
    // The pill orders its window out and logs it.
    if (m_pillWindowController)
        m_pillWindowController->hide();
}

void DictationController::startRecordingTimer()
{
    // A new recording always ends the tick of an earlier one.
    stopRecordingTimer();
    m_appState.setRecordingDuration(0);
    m_recordingTimer = new QTimer(this);
    m_recordingTimer->setInterval(recordingTimerIntervalMs);
    connect(m_recordingTimer, &QTimer::timeout, this, [this] {
        m_appState.setRecordingDuration(m_appState.recordingDuration() + recordingTimerInterval);
        m_appState.setAudioLevel(m_audioCaptureManager->audioLevel());
    });
    m_recordingTimer->start();
}

void DictationController::stopRecordingTimer()
{
    if (!m_recordingTimer)
        return;
    m_recordingTimer->stop();
    m_recordingTimer->deleteLater();
    m_recordingTimer = nullptr;
}

// Focus check

bool DictationController::isTextFieldFocused() const
{
    Accessibility* accessibility = m_textInsertionManager->accessibility();
    const auto pid = accessibility->frontmostApplicationPid();
    if (!pid)
        return true;
    // An Emacs frame edits text, but its focused element is a panel without any: it is told by
    // its window's class.
    if (isEmacsWindowClass(accessibility->frontmostWindowClass()))
        return true;
    const AccessibilityElementPtr element = accessibility->focusedElementOfApplication(*pid);
    if (!element)
        return true;
    // Editable text counts whatever its role: office suites report their body text as paragraphs.
    if (element->hasEditableState())
        return true;
    const auto role = element->role();
    if (!role)
        return true;
    return textElementRoles.contains(*role);
}

void DictationController::showModelLoadNotification(const QString& modelId, bool lackOfMemory)
{
    const std::optional<WhisperModelInfo> info = ModelCatalog::model(modelId);
    const QString name = info ? info->displayName : modelId;
    m_notifier->deliver(notificationTitle, (lackOfMemory ? modelMemoryNotificationText : modelLoadNotificationText).arg(name));
}

void DictationController::showHotkeyNotification(const HotkeyManager::Registration& registration)
{
    if (registration.unavailable.isEmpty())
        return;
    QString text;
    if (!registration.fallback.isEmpty()) {
        text = QStringLiteral("The hotkey %1 is not available, so %2 starts dictation for now. "
                              "You can choose another hotkey in Settings.")
                   .arg(registration.unavailable, registration.fallback);
    } else if (!registration.fallbackUnavailable.isEmpty()) {
        text = QStringLiteral("Neither the hotkey %1 nor %2 is available, so dictation has no hotkey. "
                              "Choose another hotkey in Settings.")
                   .arg(registration.unavailable, registration.fallbackUnavailable);
    } else {
        text = QStringLiteral("The hotkey %1 is not available, so dictation has no hotkey. "
                              "Choose another hotkey in Settings.")
                   .arg(registration.unavailable);
    }
    m_notifier->deliver(notificationTitle, text);
}

void DictationController::showNotTypedNotification(bool keptInHistory)
{
    m_notifier->deliver(notificationTitle, keptInHistory ? notTypedNotificationText : notTypedShortNotificationText);
}

void DictationController::showTextFieldNotification()
{
    m_notifier->deliver(notificationTitle, notificationText);
    logLine(QStringLiteral("[Dictation] Text field not focused, showing notification"));
}

#pragma once

#include "Core/ModelPreset.h"
#include "Managers/HotkeyManager.h"
#include "Managers/InsertionResult.h"
#include "Core/TranscriptionSegment.h"
#include "Managers/WhisperModelType.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class AudioCaptureManager;
class HotkeyManager;
class QTimer;
class RecordingPillPresenter;
class SoundManager;
class TextInsertionManager;
class UserNotifier;

namespace QCoro {
template <typename T>
class Task;
}

// Runs one dictation from the hotkey to the inserted text: decides by recording mode whether an
// event starts or stops, asks for the microphone, refuses without a focused text field, loads the
// selected model just in time, records in batch or realtime mode, shows the pill, and at the end has
// the engine transcribe the whole recording, cleans the text, replaces what was typed while
// streaming by it, and keeps it in the history. It alone drives AppState's transcription state.
// Main thread only.
class DictationController : public QObject {
    Q_OBJECT

public:
    using PillFactory = std::function<std::unique_ptr<RecordingPillPresenter>()>;

    // Everything the controller works with besides the state. The app takes the desktop's own
    // (standardCollaborators); tests build them over fakes.
    struct Collaborators {
        Collaborators();
        Collaborators(Collaborators&&) noexcept;
        Collaborators& operator=(Collaborators&&) noexcept;
        ~Collaborators();

        std::unique_ptr<AudioCaptureManager> audioCaptureManager;
        std::unique_ptr<TextInsertionManager> textInsertionManager;
        HotkeyManager* hotkeyManager = nullptr; // not owned
        std::unique_ptr<SoundManager> soundManager;
        std::unique_ptr<UserNotifier> notifier;
        PillFactory pillFactory;
    };

    // The desktop's microphone, accessibility, keyboard, sounds and notifications, and the process-wide
    // hotkey service; the pill comes from pillFactory.
    static Collaborators standardCollaborators(PillFactory pillFactory);

    DictationController(AppState& appState, Collaborators collaborators, QObject* parent = nullptr);
    ~DictationController() override;

    AppState& appState() const { return m_appState; }

    // The launch sequence: registers the hotkey, reads the permissions, refreshes the model files,
    // derives the downloaded presets and loads the selected preset's model in the background.
    void setup();
    void updatePermissionStatus();
    // Unregisters the hotkey and unloads the model.
    void cleanup();

    // Start and stop commands, as the hotkey handlers give them.
    void startRecording();
    void stopRecording();

    // The engine model type a preset uses: Small base, Medium small, Large medium.
    static WhisperModelType engineModelType(ModelPreset preset);

private:
    friend class TestDictationController;

    void setupHotkeyHandlers();
    void handleHotkeyPressed();
    void handleHotkeyReleased();

    QCoro::Task<void> startRecordingInternal();
    QCoro::Task<void> finishRecording(QList<float> samples, bool streamed, int deleteCount,
                                      QList<InsertionResult> streamedInsertions);
    void handleTranscriptionSegment(const TranscriptionSegment& segment);
    // Takes away the count characters typed while streaming, where that is safe.
    void removeStreamedText(int count, const QList<InsertionResult>& insertions);
    // Puts the final text in when the user typed after the streamed words before it was ready:
    // nothing is erased blind. Returns whether it landed.
    bool typeOverStreamedText(int count, const QList<InsertionResult>& insertions, const QString& finalText);

    void showRecordingPill();
    void hideRecordingPill();
    void startRecordingTimer();
    void stopRecordingTimer();

    bool isTextFieldFocused() const;
    // Tells the user when the hotkey could not be registered, and what starts dictation instead.
    void showHotkeyNotification(const HotkeyManager::Registration& registration);
    void showTextFieldNotification();
    // Tells the user that the final text could not be typed, and where it is kept.
    void showNotTypedNotification(bool keptInHistory);
    // Tells the user that the model could not be loaded: its file is to be downloaded again, or,
    // for lack of memory, memory is to be freed or a smaller model chosen.
    void showModelLoadNotification(const QString& modelId, bool lackOfMemory);
    void updateAppStateFromWhisperManager();
    void loadSelectedModelIfNeeded();
    // The catalog model to load for the preset: the engine model type's file when it is there, else
    // the model the preset is assigned to when that one is downloaded; none when neither is.
    std::optional<QString> modelIdToLoad(ModelPreset preset) const;

    AppState& m_appState;
    std::unique_ptr<AudioCaptureManager> m_audioCaptureManager;
    std::unique_ptr<TextInsertionManager> m_textInsertionManager;
    HotkeyManager& m_hotkeyManager;
    std::unique_ptr<SoundManager> m_soundManager;
    std::unique_ptr<UserNotifier> m_notifier;
    PillFactory m_pillFactory;
    std::unique_ptr<RecordingPillPresenter> m_pillWindowController;
    QTimer* m_recordingTimer = nullptr;

    QString m_lastInsertedText;
    int m_streamingInsertedCount = 0;
    bool m_isStreamingActive = false;
    // Every streamed piece that landed, in order: where it went and what it put there.
    QList<InsertionResult> m_streamedInsertions;
    // Held from the first wait of a start until listening or failure, so that a second press in
    // between cannot start a second recording.
    bool m_isStarting = false;
};

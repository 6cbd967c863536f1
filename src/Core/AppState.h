#pragma once

#include "Core/ModelPreset.h"
#include "Core/RecordingMode.h"
#include "Core/TranscriptionHistoryItem.h"
#include "Core/TranscriptionState.h"
#include "Core/WhisperLanguage.h"
#include "Managers/WhisperManager.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class UserDefaults;

// Catalog model id per preset raw value ("Small", "Medium", "Large").
using PresetMappings = QMap<QString, QString>;

// The single state object of the app: the dictation's transient state, every user setting but
// the hotkey, the permission and onboarding flags, the model service and the history.
//
// Every property notifies when it changes; assigning an equal value notifies nothing. A setting is
// written to the store at every assignment, equal or not, and after every change in place (which
// always notifies). Settings are read back once, at creation. Main thread only.
//
// QML sees the enumerations by their raw values ("Toggle", "Medium", "en"); C++ callers use the
// typed accessors. The history is saved only by addToHistory() and clearHistory().
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString transcriptionState READ transcriptionStateName NOTIFY transcriptionStateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY transcriptionStateChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY transcriptionStateChanged)
    // The current hotkey's display text (e.g. Alt+Space), as HotkeyManager::shared() holds it.
    Q_PROPERTY(QString hotkey READ hotkey NOTIFY hotkeyChanged)
    Q_PROPERTY(QString partialTranscript READ partialTranscript WRITE setPartialTranscript NOTIFY
                   partialTranscriptChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript WRITE setLastTranscript NOTIFY lastTranscriptChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration WRITE setRecordingDuration NOTIFY
                   recordingDurationChanged)
    Q_PROPERTY(float audioLevel READ audioLevel WRITE setAudioLevel NOTIFY audioLevelChanged)

    Q_PROPERTY(QString recordingMode READ recordingModeRawValue WRITE setRecordingModeRawValue NOTIFY
                   recordingModeChanged)
    Q_PROPERTY(QString selectedModel READ selectedModelRawValue WRITE setSelectedModelRawValue NOTIFY
                   selectedModelChanged)
    Q_PROPERTY(QString selectedLanguage READ selectedLanguageRawValue WRITE setSelectedLanguageRawValue NOTIFY
                   selectedLanguageChanged)
    Q_PROPERTY(bool playSounds READ playSounds WRITE setPlaySounds NOTIFY playSoundsChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool insertAsPlainText READ insertAsPlainText WRITE setInsertAsPlainText NOTIFY
                   insertAsPlainTextChanged)
    Q_PROPERTY(bool enableRealtimeStreaming READ enableRealtimeStreaming WRITE setEnableRealtimeStreaming NOTIFY
                   enableRealtimeStreamingChanged)
    Q_PROPERTY(bool enableTextCorrection READ enableTextCorrection WRITE setEnableTextCorrection NOTIFY
                   enableTextCorrectionChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY
                   hasCompletedOnboardingChanged)
    Q_PROPERTY(bool requireTextFieldFocus READ requireTextFieldFocus WRITE setRequireTextFieldFocus NOTIFY
                   requireTextFieldFocusChanged)
    Q_PROPERTY(QStringList customDictionary READ customDictionary WRITE setCustomDictionary NOTIFY
                   customDictionaryChanged)
    Q_PROPERTY(QVariantMap presetMappings READ presetMappingsVariant WRITE setPresetMappingsVariant NOTIFY
                   presetMappingsChanged)

    Q_PROPERTY(bool hasMicrophonePermission READ hasMicrophonePermission WRITE setHasMicrophonePermission NOTIFY
                   hasMicrophonePermissionChanged)
    Q_PROPERTY(bool hasAccessibilityPermission READ hasAccessibilityPermission WRITE
                   setHasAccessibilityPermission NOTIFY hasAccessibilityPermissionChanged)
    Q_PROPERTY(WhisperManager* whisperManager READ whisperManager CONSTANT)
    Q_PROPERTY(QStringList downloadedModels READ downloadedModelsRawValues WRITE setDownloadedModelsRawValues
                   NOTIFY downloadedModelsChanged)
    Q_PROPERTY(bool isDownloadingModel READ isDownloadingModel WRITE setIsDownloadingModel NOTIFY
                   isDownloadingModelChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress WRITE setDownloadProgress NOTIFY
                   downloadProgressChanged)
    // Each entry a map with "id", "text", "timestamp" (QDateTime) and "formattedTime"; newest first.
    Q_PROPERTY(QVariantList transcriptionHistory READ transcriptionHistoryVariant NOTIFY
                   transcriptionHistoryChanged)

public:
    // Takes the defaults, creates the model service, then restores the stored settings and history.
    explicit AppState(UserDefaults& defaults, QObject* parent = nullptr);
    explicit AppState(QObject* parent = nullptr);
    // The same over a model service of the caller's (tests); takes ownership of it.
    AppState(UserDefaults& defaults, WhisperManager* whisperManager, QObject* parent = nullptr);

    TranscriptionState transcriptionState() const { return m_transcriptionState; }
    void setTranscriptionState(TranscriptionState state);
    // The state's case name: "idle", "listening", "transcribing" or "inserting".
    QString transcriptionStateName() const;
    QString statusText() const { return ::statusText(m_transcriptionState); }
    bool isRecording() const { return m_transcriptionState == TranscriptionState::listening; }
    // The first read starts following the hotkey service, so that it is not created before use.
    QString hotkey() const;

    QString partialTranscript() const { return m_partialTranscript; }
    void setPartialTranscript(const QString& text);
    QString lastTranscript() const { return m_lastTranscript; }
    void setLastTranscript(const QString& text);
    double recordingDuration() const { return m_recordingDuration; }
    void setRecordingDuration(double seconds);
    float audioLevel() const { return m_audioLevel; }
    void setAudioLevel(float level);

    RecordingMode recordingMode() const { return m_recordingMode; }
    void setRecordingMode(RecordingMode mode);
    QString recordingModeRawValue() const { return rawValue(m_recordingMode); }
    // A string that names no mode is ignored.
    void setRecordingModeRawValue(const QString& raw);

    ModelPreset selectedModel() const { return m_selectedModel; }
    void setSelectedModel(ModelPreset preset);
    QString selectedModelRawValue() const { return rawValue(m_selectedModel); }
    void setSelectedModelRawValue(const QString& raw);

    WhisperLanguage selectedLanguage() const { return m_selectedLanguage; }
    void setSelectedLanguage(WhisperLanguage language);
    QString selectedLanguageRawValue() const { return rawValue(m_selectedLanguage); }
    void setSelectedLanguageRawValue(const QString& raw);

    bool playSounds() const { return m_playSounds; }
    void setPlaySounds(bool on);
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool on);
    bool insertAsPlainText() const { return m_insertAsPlainText; }
    void setInsertAsPlainText(bool on);
    bool enableRealtimeStreaming() const { return m_enableRealtimeStreaming; }
    void setEnableRealtimeStreaming(bool on);
    bool enableTextCorrection() const { return m_enableTextCorrection; }
    void setEnableTextCorrection(bool on);
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    void setHasCompletedOnboarding(bool done);
    bool requireTextFieldFocus() const { return m_requireTextFieldFocus; }
    void setRequireTextFieldFocus(bool on);

    QStringList customDictionary() const { return m_customDictionary; }
    void setCustomDictionary(const QStringList& words);
    // Changes in place: each notifies and writes the whole list, even when nothing changed.
    Q_INVOKABLE void appendToCustomDictionary(const QString& word);
    Q_INVOKABLE void removeFromCustomDictionary(const QString& word);

    PresetMappings presetMappings() const { return m_presetMappings; }
    void setPresetMappings(const PresetMappings& mappings);
    QVariantMap presetMappingsVariant() const;
    void setPresetMappingsVariant(const QVariantMap& mappings);
    // The model id assigned to the preset, else the preset's default model.
    QString modelId(ModelPreset preset) const;
    // Sets one entry in place: notifies and writes the whole map even when the entry held the id.
    void setModelId(const QString& modelId, ModelPreset preset);
    // The same for QML, by preset raw value; an unknown preset gives "" and sets nothing.
    Q_INVOKABLE QString modelIdFor(const QString& preset) const;
    Q_INVOKABLE void setModelIdFor(const QString& modelId, const QString& preset);

    bool hasMicrophonePermission() const { return m_hasMicrophonePermission; }
    void setHasMicrophonePermission(bool granted);
    bool hasAccessibilityPermission() const { return m_hasAccessibilityPermission; }
    void setHasAccessibilityPermission(bool granted);

    WhisperManager* whisperManager() const { return m_whisperManager; }

    ModelPresetSet downloadedModels() const { return m_downloadedModels; }
    void setDownloadedModels(const ModelPresetSet& presets);
    // In place: notifies and writes the whole set, also when the preset is already in it.
    void insertDownloadedModel(ModelPreset preset);
    QStringList downloadedModelsRawValues() const;
    // Strings that name no preset are dropped.
    void setDownloadedModelsRawValues(const QStringList& raws);

    bool isDownloadingModel() const { return m_isDownloadingModel; }
    void setIsDownloadingModel(bool downloading);
    double downloadProgress() const { return m_downloadProgress; }
    void setDownloadProgress(double fraction);

    QList<TranscriptionHistoryItem> transcriptionHistory() const { return m_transcriptionHistory; }
    // Always notifies (items have no equality); does not save.
    void setTranscriptionHistory(const QList<TranscriptionHistoryItem>& items);
    QVariantList transcriptionHistoryVariant() const;
    // Keeps the trimmed text when it has at least 2 characters: newest first, at most 50 entries,
    // sets lastTranscript and saves the history. Returns whether the text was kept.
    Q_INVOKABLE bool addToHistory(const QString& text);
    // Empties the history and saves the empty list.
    Q_INVOKABLE void clearHistory();

    static constexpr int historyLimit = 50;

signals:
    void transcriptionStateChanged();
    void hotkeyChanged();
    void partialTranscriptChanged();
    void lastTranscriptChanged();
    void recordingDurationChanged();
    void audioLevelChanged();
    void recordingModeChanged();
    void selectedModelChanged();
    void selectedLanguageChanged();
    void playSoundsChanged();
    void launchAtLoginChanged();
    void insertAsPlainTextChanged();
    void enableRealtimeStreamingChanged();
    void enableTextCorrectionChanged();
    void hasCompletedOnboardingChanged();
    void requireTextFieldFocusChanged();
    void customDictionaryChanged();
    void presetMappingsChanged();
    void hasMicrophonePermissionChanged();
    void hasAccessibilityPermissionChanged();
    void downloadedModelsChanged();
    void isDownloadingModelChanged();
    void downloadProgressChanged();
    void transcriptionHistoryChanged();

private:
    using Notifier = void (AppState::*)();

    // Stores a value; notifies only when it differs.
    template <typename T>
    void assign(T& field, const T& value, Notifier changed);
    // Stores a setting and writes it under its key, equal or not; notifies only when it differs.
    template <typename T>
    void assignSetting(T& field, const T& value, const QString& key, Notifier changed);
    // Changes a setting in place: always writes the whole value and notifies.
    template <typename T, typename Change>
    void modifySetting(T& field, Change change, const QString& key, Notifier changed);

    void loadSettings();
    void loadBool(const QString& key, void (AppState::*setter)(bool));
    void loadHistory();
    void saveHistory();

    UserDefaults& m_defaults;
    mutable bool m_followsHotkey = false;

    TranscriptionState m_transcriptionState = TranscriptionState::idle;
    QString m_partialTranscript;
    QString m_lastTranscript;
    double m_recordingDuration = 0;
    float m_audioLevel = 0;
    RecordingMode m_recordingMode = RecordingMode::holdToTalk;
    ModelPreset m_selectedModel = ModelPreset::medium;
    WhisperLanguage m_selectedLanguage = WhisperLanguage::english;
    bool m_playSounds = true;
    bool m_launchAtLogin = false;
    bool m_insertAsPlainText = true;
    bool m_enableRealtimeStreaming = false;
    bool m_enableTextCorrection = true;
    bool m_hasCompletedOnboarding = false;
    bool m_requireTextFieldFocus = true;
    QStringList m_customDictionary;
    PresetMappings m_presetMappings;
    bool m_hasMicrophonePermission = false;
    bool m_hasAccessibilityPermission = false;
    WhisperManager* m_whisperManager = nullptr;
    ModelPresetSet m_downloadedModels;
    bool m_isDownloadingModel = false;
    double m_downloadProgress = 0;
    QList<TranscriptionHistoryItem> m_transcriptionHistory;
};

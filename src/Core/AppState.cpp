#include "AppState.h"

#include "Managers/HotkeyManager.h"
#include "Platform/UserDefaults.h"
#include "Support/Log.h"

#include <QTextBoundaryFinder>

namespace {

const QString recordingModeKey = QStringLiteral("parlova.recordingMode");
const QString selectedModelKey = QStringLiteral("parlova.selectedModel");
const QString selectedLanguageKey = QStringLiteral("parlova.selectedLanguage");
const QString playSoundsKey = QStringLiteral("parlova.playSounds");
const QString launchAtLoginKey = QStringLiteral("parlova.launchAtLogin");
const QString insertAsPlainTextKey = QStringLiteral("parlova.insertAsPlainText");
const QString enableRealtimeStreamingKey = QStringLiteral("parlova.enableRealtimeStreaming");
const QString enableTextCorrectionKey = QStringLiteral("parlova.enableTextCorrection");
const QString hasCompletedOnboardingKey = QStringLiteral("parlova.hasCompletedOnboarding");
const QString requireTextFieldFocusKey = QStringLiteral("parlova.requireTextFieldFocus");
const QString customDictionaryKey = QStringLiteral("parlova.customDictionary");
const QString presetMappingsKey = QStringLiteral("parlova.presetMappings");
const QString downloadedModelsKey = QStringLiteral("parlova.downloadedModels");
const QString transcriptionHistoryKey = QStringLiteral("parlova.transcriptionHistory");

// How each kind of setting is kept in the store.
QVariant storedValue(bool value) { return value; }
QVariant storedValue(RecordingMode value) { return rawValue(value); }
QVariant storedValue(ModelPreset value) { return rawValue(value); }
QVariant storedValue(WhisperLanguage value) { return rawValue(value); }
QVariant storedValue(const QStringList& value) { return value; }

QVariant storedValue(const ModelPresetSet& value)
{
    QStringList raws;
    for (ModelPreset preset : value)
        raws.append(rawValue(preset));
    return raws;
}

QVariant storedValue(const PresetMappings& value)
{
    QVariantMap map;
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// The array's elements as strings, or none when any element is not a string.
std::optional<QStringList> allStrings(const QVariantList& array)
{
    QStringList strings;
    for (const QVariant& element : array) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

// User-perceived characters (grapheme clusters).
int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

AppState::AppState(QObject* parent)
    : AppState(UserDefaults::standard(), parent)
{
}

AppState::AppState(UserDefaults& defaults, QObject* parent)
    : AppState(defaults, new WhisperManager, parent)
{
}

AppState::AppState(UserDefaults& defaults, WhisperManager* whisperManager, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_whisperManager(whisperManager)
{
    m_whisperManager->setParent(this);
    loadSettings();
    loadHistory();
}

template <typename T>
void AppState::assign(T& field, const T& value, Notifier changed)
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

template <typename T>
void AppState::assignSetting(T& field, const T& value, const QString& key, Notifier changed)
{
    const bool differs = !(field == value);
    field = value;
    m_defaults.setObject(key, storedValue(field));
    if (differs)
        emit(this->*changed)();
}

template <typename T, typename Change>
void AppState::modifySetting(T& field, Change change, const QString& key, Notifier changed)
{
    change(field);
    m_defaults.setObject(key, storedValue(field));
    emit(this->*changed)();
}

void AppState::setTranscriptionState(TranscriptionState state)
{
    assign(m_transcriptionState, state, &AppState::transcriptionStateChanged);
}

QString AppState::hotkey() const
{
    HotkeyManager& hotkeys = HotkeyManager::shared();
    if (!m_followsHotkey) {
        m_followsHotkey = true;
        connect(&hotkeys, &HotkeyManager::hotkeyDisplayStringChanged, this, &AppState::hotkeyChanged);
    }
    return hotkeys.hotkeyDisplayString();
}

QString AppState::transcriptionStateName() const
{
    switch (m_transcriptionState) {
    case TranscriptionState::idle:
        return QStringLiteral("idle");
    case TranscriptionState::listening:
        return QStringLiteral("listening");
    case TranscriptionState::transcribing:
        return QStringLiteral("transcribing");
    case TranscriptionState::inserting:
        return QStringLiteral("inserting");
    }
    return {};
}

void AppState::setPartialTranscript(const QString& text)
{
    assign(m_partialTranscript, text, &AppState::partialTranscriptChanged);
}

void AppState::setLastTranscript(const QString& text)
{
    assign(m_lastTranscript, text, &AppState::lastTranscriptChanged);
}

void AppState::setRecordingDuration(double seconds)
{
    assign(m_recordingDuration, seconds, &AppState::recordingDurationChanged);
}

void AppState::setAudioLevel(float level)
{
    assign(m_audioLevel, level, &AppState::audioLevelChanged);
}

void AppState::setRecordingMode(RecordingMode mode)
{
    assignSetting(m_recordingMode, mode, recordingModeKey, &AppState::recordingModeChanged);
}

void AppState::setRecordingModeRawValue(const QString& raw)
{
    if (const auto mode = recordingModeFromRawValue(raw))
        setRecordingMode(*mode);
}

void AppState::setSelectedModel(ModelPreset preset)
{
    assignSetting(m_selectedModel, preset, selectedModelKey, &AppState::selectedModelChanged);
}

void AppState::setSelectedModelRawValue(const QString& raw)
{
    if (const auto preset = modelPresetFromRawValue(raw))
        setSelectedModel(*preset);
}

void AppState::setSelectedLanguage(WhisperLanguage language)
{
    assignSetting(m_selectedLanguage, language, selectedLanguageKey, &AppState::selectedLanguageChanged);
}

void AppState::setSelectedLanguageRawValue(const QString& raw)
{
    if (const auto language = whisperLanguageFromRawValue(raw))
        setSelectedLanguage(*language);
}

void AppState::setPlaySounds(bool on)
{
    assignSetting(m_playSounds, on, playSoundsKey, &AppState::playSoundsChanged);
}

void AppState::setLaunchAtLogin(bool on)
{
    assignSetting(m_launchAtLogin, on, launchAtLoginKey, &AppState::launchAtLoginChanged);
}

void AppState::setInsertAsPlainText(bool on)
{
    assignSetting(m_insertAsPlainText, on, insertAsPlainTextKey, &AppState::insertAsPlainTextChanged);
}

void AppState::setEnableRealtimeStreaming(bool on)
{
    assignSetting(m_enableRealtimeStreaming, on, enableRealtimeStreamingKey,
                  &AppState::enableRealtimeStreamingChanged);
}

void AppState::setEnableTextCorrection(bool on)
{
    assignSetting(m_enableTextCorrection, on, enableTextCorrectionKey, &AppState::enableTextCorrectionChanged);
}

void AppState::setHasCompletedOnboarding(bool done)
{
    assignSetting(m_hasCompletedOnboarding, done, hasCompletedOnboardingKey,
                  &AppState::hasCompletedOnboardingChanged);
}

void AppState::setRequireTextFieldFocus(bool on)
{
    assignSetting(m_requireTextFieldFocus, on, requireTextFieldFocusKey, &AppState::requireTextFieldFocusChanged);
}

void AppState::setCustomDictionary(const QStringList& words)
{
    assignSetting(m_customDictionary, words, customDictionaryKey, &AppState::customDictionaryChanged);
}

void AppState::appendToCustomDictionary(const QString& word)
{
    modifySetting(m_customDictionary, [&](QStringList& words) { words.append(word); }, customDictionaryKey,
                  &AppState::customDictionaryChanged);
}

void AppState::removeFromCustomDictionary(const QString& word)
{
    modifySetting(m_customDictionary, [&](QStringList& words) { words.removeAll(word); }, customDictionaryKey,
                  &AppState::customDictionaryChanged);
}

void AppState::setPresetMappings(const PresetMappings& mappings)
{
    assignSetting(m_presetMappings, mappings, presetMappingsKey, &AppState::presetMappingsChanged);
}

QVariantMap AppState::presetMappingsVariant() const
{
    return storedValue(m_presetMappings).toMap();
}

void AppState::setPresetMappingsVariant(const QVariantMap& mappings)
{
    PresetMappings typed;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it)
        typed.insert(it.key(), it.value().toString());
    setPresetMappings(typed);
}

QString AppState::modelId(ModelPreset preset) const
{
    return m_presetMappings.value(rawValue(preset), defaultModelId(preset));
}

void AppState::setModelId(const QString& modelId, ModelPreset preset)
{
    modifySetting(m_presetMappings, [&](PresetMappings& mappings) { mappings.insert(rawValue(preset), modelId); },
                  presetMappingsKey, &AppState::presetMappingsChanged);
}

QString AppState::modelIdFor(const QString& preset) const
{
    const auto typed = modelPresetFromRawValue(preset);
    return typed ? modelId(*typed) : QString();
}

void AppState::setModelIdFor(const QString& modelId, const QString& preset)
{
    if (const auto typed = modelPresetFromRawValue(preset))
        setModelId(modelId, *typed);
}

void AppState::setHasMicrophonePermission(bool granted)
{
    assign(m_hasMicrophonePermission, granted, &AppState::hasMicrophonePermissionChanged);
}

void AppState::setHasAccessibilityPermission(bool granted)
{
    assign(m_hasAccessibilityPermission, granted, &AppState::hasAccessibilityPermissionChanged);
}

void AppState::setDownloadedModels(const ModelPresetSet& presets)
{
    assignSetting(m_downloadedModels, presets, downloadedModelsKey, &AppState::downloadedModelsChanged);
}

void AppState::insertDownloadedModel(ModelPreset preset)
{
    modifySetting(m_downloadedModels, [&](ModelPresetSet& presets) { presets.insert(preset); }, downloadedModelsKey,
                  &AppState::downloadedModelsChanged);
}

QStringList AppState::downloadedModelsRawValues() const
{
    return storedValue(m_downloadedModels).toStringList();
}

void AppState::setDownloadedModelsRawValues(const QStringList& raws)
{
    ModelPresetSet presets;
    for (const QString& raw : raws) {
        if (const auto preset = modelPresetFromRawValue(raw))
            presets.insert(*preset);
    }
    setDownloadedModels(presets);
}

void AppState::setIsDownloadingModel(bool downloading)
{
    assign(m_isDownloadingModel, downloading, &AppState::isDownloadingModelChanged);
}

void AppState::setDownloadProgress(double fraction)
{
    assign(m_downloadProgress, fraction, &AppState::downloadProgressChanged);
}

void AppState::setTranscriptionHistory(const QList<TranscriptionHistoryItem>& items)
{
    m_transcriptionHistory = items;
    emit transcriptionHistoryChanged();
}

QVariantList AppState::transcriptionHistoryVariant() const
{
    QVariantList entries;
    entries.reserve(m_transcriptionHistory.size());
    for (const TranscriptionHistoryItem& item : m_transcriptionHistory) {
        entries.append(QVariantMap{
            {QStringLiteral("id"), item.idString()},
            {QStringLiteral("text"), item.text()},
            {QStringLiteral("timestamp"), item.timestamp()},
            {QStringLiteral("formattedTime"), item.formattedTime()},
        });
    }
    return entries;
}

bool AppState::addToHistory(const QString& text)
{
    // trimmed() drops exactly the Unicode separators (category Z), tab, U+000A to U+000D and U+0085.
    const QString trimmed = text.trimmed();
    if (characterCount(trimmed) < 2)
        return false;

    m_transcriptionHistory.prepend(TranscriptionHistoryItem(trimmed));
    emit transcriptionHistoryChanged();
    if (m_transcriptionHistory.size() > historyLimit) {
        m_transcriptionHistory.removeLast();
        emit transcriptionHistoryChanged();
    }
    setLastTranscript(trimmed);
    saveHistory();
    return true;
}

void AppState::clearHistory()
{
    setTranscriptionHistory({});
    saveHistory();
}

void AppState::loadSettings()
{
    if (const auto raw = m_defaults.string(recordingModeKey))
        setRecordingModeRawValue(*raw);
    if (const auto raw = m_defaults.string(selectedModelKey))
        setSelectedModelRawValue(*raw);
    if (const auto raw = m_defaults.string(selectedLanguageKey))
        setSelectedLanguageRawValue(*raw);

    loadBool(playSoundsKey, &AppState::setPlaySounds);
    loadBool(launchAtLoginKey, &AppState::setLaunchAtLogin);
    loadBool(insertAsPlainTextKey, &AppState::setInsertAsPlainText);
    loadBool(enableRealtimeStreamingKey, &AppState::setEnableRealtimeStreaming);
    loadBool(enableTextCorrectionKey, &AppState::setEnableTextCorrection);
    loadBool(hasCompletedOnboardingKey, &AppState::setHasCompletedOnboarding);

    if (const auto array = m_defaults.array(downloadedModelsKey)) {
        if (const auto raws = allStrings(*array))
            setDownloadedModelsRawValues(*raws);
    }

    loadBool(requireTextFieldFocusKey, &AppState::setRequireTextFieldFocus);

    if (const auto array = m_defaults.array(customDictionaryKey)) {
        if (const auto words = allStrings(*array))
            setCustomDictionary(*words);
    }

    if (const auto dictionary = m_defaults.dictionary(presetMappingsKey)) {
        const QVariantList values = dictionary->values();
        if (allStrings(values))
            setPresetMappingsVariant(*dictionary);
    }

    logLine(QStringLiteral("[AppState] Loaded settings: model=%1, language=%2, streaming=%3, textCorrection=%4")
                .arg(selectedModelRawValue(), selectedLanguageRawValue(),
                     m_enableRealtimeStreaming ? QStringLiteral("true") : QStringLiteral("false"),
                     m_enableTextCorrection ? QStringLiteral("true") : QStringLiteral("false")));
}

void AppState::loadBool(const QString& key, void (AppState::*setter)(bool))
{
    // Only a Boolean (or a number, as the store has always read one) is taken; a value of another
    // kind, such as the text "no", leaves the default in place, like a stored value of the wrong
    // kind does for every other setting.
    switch (m_defaults.object(key).typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        (this->*setter)(m_defaults.boolValue(key));
        break;
    default:
        break;
    }
}

void AppState::loadHistory()
{
    if (!m_defaults.object(transcriptionHistoryKey).isValid())
        return;
    const auto data = m_defaults.data(transcriptionHistoryKey);
    bool whole = false;
    const auto items = data ? TranscriptionHistoryItem::decodeList(*data, &whole) : std::nullopt;
    // The next save replaces the stored history with what was read of it: what was not read is
    // kept outside the store first.
    if (!whole)
        m_defaults.keepAside(transcriptionHistoryKey);
    // Newest first: a longer stored list (from before the limit held at load) keeps its newest.
    if (items)
        setTranscriptionHistory(items->mid(0, historyLimit));
}

void AppState::saveHistory()
{
    m_defaults.setObject(transcriptionHistoryKey, TranscriptionHistoryItem::encodeList(m_transcriptionHistory));
}

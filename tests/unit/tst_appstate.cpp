#include "Core/AppState.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "StdoutCapture.h"
#include "TestMain.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using StateChange = std::function<void(AppState&)>;
Q_DECLARE_METATYPE(StateChange)

namespace {

// The notify signal of a property, found by name, so one table can drive every property.
std::unique_ptr<QSignalSpy> spyOn(AppState& state, const char* property)
{
    const QMetaObject* meta = state.metaObject();
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property));
    return std::make_unique<QSignalSpy>(&state, metaProperty.notifySignal());
}

// Lists compare as sets where order carries no meaning (the downloaded presets).
QVariant normalized(const QVariant& value)
{
    if (value.typeId() != QMetaType::QStringList)
        return value;
    QStringList sorted = value.toStringList();
    sorted.sort();
    return sorted;
}

// Every persisted setting: its property, key, default as QML sees it, another value and how
// that value is kept in the store.
void addPersistedSettingRows()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("otherValue");
    QTest::addColumn<QVariant>("storedOther");

    const auto row = [](const char* property, const QVariant& defaultValue, const QVariant& otherValue,
                        const QVariant& storedOther) {
        QTest::newRow(property) << QByteArray(property) << QStringLiteral("parlova.") + QLatin1String(property)
                                << defaultValue << otherValue << storedOther;
    };
    row("recordingMode", "Hold to Talk", "Toggle", "Toggle");
    row("selectedModel", "Medium", "Large", "Large");
    row("selectedLanguage", "en", "auto", "auto");
    row("playSounds", true, false, false);
    row("launchAtLogin", false, true, true);
    row("insertAsPlainText", true, false, false);
    row("enableRealtimeStreaming", false, true, true);
    row("enableTextCorrection", true, false, false);
    row("hasCompletedOnboarding", false, true, true);
    row("requireTextFieldFocus", true, false, false);
    row("customDictionary", QStringList(), QStringList{"Kubernetes", "Qt"}, QStringList{"Kubernetes", "Qt"});
    row("presetMappings", QVariantMap(), QVariantMap{{"Large", "medium-q5_0"}},
        QVariantMap{{"Large", "medium-q5_0"}});
    row("downloadedModels", QStringList(), QStringList{"Small", "Large"}, QStringList{"Small", "Large"});
}

} // namespace

class TestAppState : public QObject {
    Q_OBJECT

private slots:
    void emptyStoreKeepsDefaultsAndWritesNothing()
    {
        MemoryUserDefaults defaults;
        StdoutCapture output;
        AppState state(defaults);

        // The model service is created, and logs its creation, before the settings are read.
        const QStringList lines = output.finish();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QLatin1String("[WhisperManager-")) && lines[0].endsWith(QLatin1String("] init")));
        QCOMPARE(lines[1],
                 QStringLiteral("[AppState] Loaded settings: model=Medium, language=en, streaming=false, "
                                "textCorrection=true"));
        QVERIFY(defaults.values().isEmpty());
        QCOMPARE(state.transcriptionState(), TranscriptionState::idle);
        QCOMPARE(state.statusText(), QStringLiteral("Ready"));
        QCOMPARE(state.recordingMode(), RecordingMode::holdToTalk);
        QCOMPARE(state.selectedModel(), ModelPreset::medium);
        QCOMPARE(state.selectedLanguage(), WhisperLanguage::english);
        QVERIFY(state.playSounds() && state.insertAsPlainText() && state.enableTextCorrection()
                && state.requireTextFieldFocus());
        QVERIFY(!state.launchAtLogin() && !state.enableRealtimeStreaming() && !state.hasCompletedOnboarding());
        QVERIFY(state.customDictionary().isEmpty() && state.presetMappings().isEmpty()
                && state.downloadedModels().isEmpty() && state.transcriptionHistory().isEmpty());
        QVERIFY(state.whisperManager());
        QCOMPARE(state.whisperManager()->parent(), &state);
    }

    void loadedSettingsAreLogged()
    {
        MemoryUserDefaults defaults;
        defaults.setObject(QStringLiteral("parlova.selectedModel"), QStringLiteral("Large"));
        defaults.setObject(QStringLiteral("parlova.selectedLanguage"), QStringLiteral("auto"));
        defaults.setBool(QStringLiteral("parlova.enableRealtimeStreaming"), true);
        defaults.setBool(QStringLiteral("parlova.enableTextCorrection"), false);
        StdoutCapture output;
        AppState state(defaults);
        QCOMPARE(output.finish().last(),
                 QStringLiteral("[AppState] Loaded settings: model=Large, language=auto, streaming=true, "
                                "textCorrection=false"));
    }

    void loadingTakesStoredValuesAndWritesThemBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QVariant>("writtenBack");

        QTest::newRow("recording mode") << "parlova.recordingMode" << QVariant("Toggle") << QByteArray("recordingMode")
                                        << QVariant("Toggle") << QVariant("Toggle");
        QTest::newRow("preset") << "parlova.selectedModel" << QVariant("Small") << QByteArray("selectedModel")
                                << QVariant("Small") << QVariant("Small");
        QTest::newRow("language") << "parlova.selectedLanguage" << QVariant("pl") << QByteArray("selectedLanguage")
                                  << QVariant("pl") << QVariant("pl");
        QTest::newRow("stored false is taken")
            << "parlova.playSounds" << QVariant(false) << QByteArray("playSounds") << QVariant(false)
            << QVariant(false);
        QTest::newRow("stored true is taken")
            << "parlova.hasCompletedOnboarding" << QVariant(true) << QByteArray("hasCompletedOnboarding")
            << QVariant(true) << QVariant(true);
        QTest::newRow("Boolean stored as a number")
            << "parlova.requireTextFieldFocus" << QVariant(qint64(0)) << QByteArray("requireTextFieldFocus")
            << QVariant(false) << QVariant(false);
        QTest::newRow("presets: duplicates and unknown names dropped")
            << "parlova.downloadedModels" << QVariant(QVariantList{"Small", "Small", "Huge"})
            << QByteArray("downloadedModels") << QVariant(QStringList{"Small"}) << QVariant(QStringList{"Small"});
        QTest::newRow("presets: none known leaves an empty set")
            << "parlova.downloadedModels" << QVariant(QVariantList{"medium"}) << QByteArray("downloadedModels")
            << QVariant(QStringList{}) << QVariant(QStringList{});
        QTest::newRow("dictionary kept in order, duplicates and blanks too")
            << "parlova.customDictionary" << QVariant(QVariantList{"Qt", "Kubernetes", "Qt", ""})
            << QByteArray("customDictionary") << QVariant(QStringList{"Qt", "Kubernetes", "Qt", ""})
            << QVariant(QStringList{"Qt", "Kubernetes", "Qt", ""});
        QTest::newRow("mappings, also of unknown presets and models")
            << "parlova.presetMappings" << QVariant(QVariantMap{{"Large", "medium-q5_0"}, {"Huge", "x"}})
            << QByteArray("presetMappings") << QVariant(QVariantMap{{"Large", "medium-q5_0"}, {"Huge", "x"}})
            << QVariant(QVariantMap{{"Large", "medium-q5_0"}, {"Huge", "x"}});
    }

    void loadingTakesStoredValuesAndWritesThemBack()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        QFETCH(QVariant, writtenBack);

        MemoryUserDefaults defaults;
        defaults.setObject(key, stored);
        defaults.clearWriteCounts();
        AppState state(defaults);

        QCOMPARE(normalized(state.property(property)), normalized(expected));
        QCOMPARE(defaults.writeCount(key), 1);
        QCOMPARE(normalized(defaults.object(key)), normalized(writtenBack));
        QCOMPARE(defaults.values().size(), 1);
    }

    void unusableStoredValuesKeepTheDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("defaultValue");

        QTest::newRow("mode in other case") << "parlova.recordingMode" << QVariant("toggle")
                                            << QByteArray("recordingMode") << QVariant("Hold to Talk");
        QTest::newRow("mode as a number") << "parlova.recordingMode" << QVariant(qint64(1))
                                          << QByteArray("recordingMode") << QVariant("Hold to Talk");
        QTest::newRow("mode in an array") << "parlova.recordingMode" << QVariant(QVariantList{"Toggle"})
                                          << QByteArray("recordingMode") << QVariant("Hold to Talk");
        QTest::newRow("preset by engine id") << "parlova.selectedModel" << QVariant("medium")
                                             << QByteArray("selectedModel") << QVariant("Medium");
        QTest::newRow("language in capitals") << "parlova.selectedLanguage" << QVariant("EN")
                                              << QByteArray("selectedLanguage") << QVariant("en");
        QTest::newRow("language with region") << "parlova.selectedLanguage" << QVariant("en-US")
                                              << QByteArray("selectedLanguage") << QVariant("en");
        QTest::newRow("dictionary with a number") << "parlova.customDictionary" << QVariant(QVariantList{"Qt", 3})
                                                  << QByteArray("customDictionary") << QVariant(QStringList{});
        QTest::newRow("dictionary as a string") << "parlova.customDictionary" << QVariant("Qt")
                                                << QByteArray("customDictionary") << QVariant(QStringList{});
        QTest::newRow("presets with a Boolean") << "parlova.downloadedModels" << QVariant(QVariantList{"Small", true})
                                                << QByteArray("downloadedModels") << QVariant(QStringList{});
        QTest::newRow("presets as a string") << "parlova.downloadedModels" << QVariant("Small")
                                             << QByteArray("downloadedModels") << QVariant(QStringList{});
        QTest::newRow("mapping to a number") << "parlova.presetMappings" << QVariant(QVariantMap{{"Large", 5}})
                                             << QByteArray("presetMappings") << QVariant(QVariantMap{});
        QTest::newRow("mappings as an array") << "parlova.presetMappings" << QVariant(QVariantList{"Large"})
                                              << QByteArray("presetMappings") << QVariant(QVariantMap{});
        // A Boolean of another kind reads as the setting's default, not as false.
        QTest::newRow("Boolean as the text no") << "parlova.playSounds" << QVariant("no")
                                                << QByteArray("playSounds") << QVariant(true);
        QTest::newRow("Boolean as the text true") << "parlova.hasCompletedOnboarding" << QVariant("true")
                                                  << QByteArray("hasCompletedOnboarding") << QVariant(false);
        QTest::newRow("Boolean as an empty string") << "parlova.requireTextFieldFocus" << QVariant("")
                                                    << QByteArray("requireTextFieldFocus") << QVariant(true);
        QTest::newRow("Boolean as an object")
            << "parlova.insertAsPlainText" << QVariant(QVariantMap{{"bool", false}}) << QByteArray("insertAsPlainText")
            << QVariant(true);
        QTest::newRow("Boolean in an array") << "parlova.enableTextCorrection" << QVariant(QVariantList{false})
                                             << QByteArray("enableTextCorrection") << QVariant(true);
        QTest::newRow("Boolean as data") << "parlova.playSounds" << QVariant(QByteArray("false"))
                                         << QByteArray("playSounds") << QVariant(true);
    }

    void unusableStoredValuesKeepTheDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, defaultValue);

        MemoryUserDefaults defaults;
        defaults.setObject(key, stored);
        defaults.clearWriteCounts();
        AppState state(defaults);

        QCOMPARE(state.property(property), defaultValue);
        QCOMPARE(defaults.writeCount(key), 0);
        QCOMPARE(defaults.object(key), stored);
    }

    void equalAssignmentWritesWithoutNotifying_data() { addPersistedSettingRows(); }

    void equalAssignmentWritesWithoutNotifying()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, otherValue);
        QFETCH(QVariant, storedOther);

        MemoryUserDefaults defaults;
        AppState state(defaults);
        const auto spy = spyOn(state, property);

        QVERIFY(state.setProperty(property, defaultValue));
        QCOMPARE(spy->count(), 0);
        QCOMPARE(defaults.writeCount(key), 1);

        QVERIFY(state.setProperty(property, otherValue));
        QCOMPARE(spy->count(), 1);
        QCOMPARE(defaults.writeCount(key), 2);
        QCOMPARE(normalized(defaults.object(key)), normalized(storedOther));

        QVERIFY(state.setProperty(property, otherValue));
        QCOMPARE(spy->count(), 1);
        QCOMPARE(defaults.writeCount(key), 3);
        QCOMPARE(normalized(state.property(property)), normalized(otherValue));
    }

    void transientPropertiesNotifyOnChangeOnlyAndAreNotStored_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("otherValue");
        QTest::newRow("partialTranscript") << QByteArray("partialTranscript") << QVariant("hello wor");
        QTest::newRow("lastTranscript") << QByteArray("lastTranscript") << QVariant("Hello world.");
        QTest::newRow("recordingDuration") << QByteArray("recordingDuration") << QVariant(1.25);
        QTest::newRow("audioLevel") << QByteArray("audioLevel") << QVariant(0.5f);
        QTest::newRow("hasMicrophonePermission") << QByteArray("hasMicrophonePermission") << QVariant(true);
        QTest::newRow("hasAccessibilityPermission") << QByteArray("hasAccessibilityPermission") << QVariant(true);
        QTest::newRow("isDownloadingModel") << QByteArray("isDownloadingModel") << QVariant(true);
        QTest::newRow("downloadProgress") << QByteArray("downloadProgress") << QVariant(0.4);
    }

    void transientPropertiesNotifyOnChangeOnlyAndAreNotStored()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, otherValue);

        MemoryUserDefaults defaults;
        AppState state(defaults);
        const auto spy = spyOn(state, property);

        QVERIFY(state.setProperty(property, state.property(property)));
        QCOMPARE(spy->count(), 0);
        QVERIFY(state.setProperty(property, otherValue));
        QCOMPARE(spy->count(), 1);
        QVERIFY(state.setProperty(property, otherValue));
        QCOMPARE(spy->count(), 1);
        QVERIFY(defaults.values().isEmpty());
    }

    void transcriptionStateDrivesItsComputedMembers()
    {
        MemoryUserDefaults defaults;
        AppState state(defaults);
        QSignalSpy spy(&state, &AppState::transcriptionStateChanged);

        state.setTranscriptionState(TranscriptionState::listening);
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.isRecording());
        QCOMPARE(state.property("statusText"), QVariant("Listening..."));
        QCOMPARE(state.property("transcriptionState"), QVariant("listening"));

        state.setTranscriptionState(TranscriptionState::listening);
        QCOMPARE(spy.count(), 1);
        for (TranscriptionState other :
             {TranscriptionState::transcribing, TranscriptionState::inserting, TranscriptionState::idle}) {
            state.setTranscriptionState(other);
            QVERIFY(!state.isRecording());
        }
        QVERIFY(defaults.values().isEmpty());
    }

    void rawValuesThatNameNoCaseAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("raw");
        QTest::newRow("mode") << QByteArray("recordingMode") << "toggle";
        QTest::newRow("preset") << QByteArray("selectedModel") << "large";
        QTest::newRow("language") << QByteArray("selectedLanguage") << "English";
    }

    void rawValuesThatNameNoCaseAreIgnored()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, raw);
        MemoryUserDefaults defaults;
        AppState state(defaults);
        const QVariant before = state.property(property);
        const auto spy = spyOn(state, property);

        state.setProperty(property, raw);
        QCOMPARE(state.property(property), before);
        QCOMPARE(spy->count(), 0);
        QVERIFY(defaults.values().isEmpty());
    }

    void changesInPlaceNotifyAndWriteTheWholeValue_data()
    {
        QTest::addColumn<StateChange>("change");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");

        QTest::newRow("append a word") << StateChange([](AppState& s) { s.appendToCustomDictionary("Kubernetes"); })
                                       << QByteArray("customDictionary") << "parlova.customDictionary"
                                       << QVariant(QStringList{"Qt", "Rust", "Qt", "Kubernetes"});
        QTest::newRow("remove every copy of a word")
            << StateChange([](AppState& s) { s.removeFromCustomDictionary("Qt"); }) << QByteArray("customDictionary")
            << "parlova.customDictionary" << QVariant(QStringList{"Rust"});
        QTest::newRow("remove a word not there")
            << StateChange([](AppState& s) { s.removeFromCustomDictionary("Go"); }) << QByteArray("customDictionary")
            << "parlova.customDictionary" << QVariant(QStringList{"Qt", "Rust", "Qt"});
        QTest::newRow("insert a preset")
            << StateChange([](AppState& s) { s.insertDownloadedModel(ModelPreset::small); })
            << QByteArray("downloadedModels") << "parlova.downloadedModels" << QVariant(QStringList{"Medium", "Small"});
        QTest::newRow("insert a preset already there")
            << StateChange([](AppState& s) { s.insertDownloadedModel(ModelPreset::medium); })
            << QByteArray("downloadedModels") << "parlova.downloadedModels" << QVariant(QStringList{"Medium"});
        QTest::newRow("map another preset")
            << StateChange([](AppState& s) { s.setModelId("base.en", ModelPreset::small); })
            << QByteArray("presetMappings") << "parlova.presetMappings"
            << QVariant(QVariantMap{{"Large", "medium"}, {"Small", "base.en"}});
        QTest::newRow("map a preset to the id it holds")
            << StateChange([](AppState& s) { s.setModelId("medium", ModelPreset::large); })
            << QByteArray("presetMappings") << "parlova.presetMappings" << QVariant(QVariantMap{{"Large", "medium"}});
        QTest::newRow("map from QML") << StateChange([](AppState& s) { s.setModelIdFor("tiny", "Large"); })
                                      << QByteArray("presetMappings") << "parlova.presetMappings"
                                      << QVariant(QVariantMap{{"Large", "tiny"}});
    }

    void changesInPlaceNotifyAndWriteTheWholeValue()
    {
        QFETCH(StateChange, change);
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);

        MemoryUserDefaults defaults;
        defaults.setObject(QStringLiteral("parlova.customDictionary"), QVariantList{"Qt", "Rust", "Qt"});
        defaults.setObject(QStringLiteral("parlova.downloadedModels"), QVariantList{"Medium"});
        defaults.setObject(QStringLiteral("parlova.presetMappings"), QVariantMap{{"Large", "medium"}});
        AppState state(defaults);
        defaults.clearWriteCounts();
        const auto spy = spyOn(state, property);

        change(state);
        QCOMPARE(spy->count(), 1);
        QCOMPARE(defaults.writeCount(key), 1);
        QCOMPARE(normalized(defaults.object(key)), normalized(stored));
        QCOMPARE(normalized(state.property(property)), normalized(stored));
    }

    void modelIdFallsBackToThePresetDefault_data()
    {
        QTest::addColumn<QVariantMap>("mappings");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Small unmapped") << QVariantMap() << "Small" << "base";
        QTest::newRow("Medium unmapped") << QVariantMap() << "Medium" << "small-q8_0";
        QTest::newRow("Large unmapped") << QVariantMap{{"Small", "tiny"}} << "Large" << "small";
        QTest::newRow("mapped to an id no catalog knows")
            << QVariantMap{{"Large", "no-such-model"}} << "Large" << "no-such-model";
        QTest::newRow("unknown preset") << QVariantMap{{"Huge", "large-v3"}} << "Huge" << "";
    }

    void modelIdFallsBackToThePresetDefault()
    {
        QFETCH(QVariantMap, mappings);
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        MemoryUserDefaults defaults;
        defaults.setObject(QStringLiteral("parlova.presetMappings"), mappings);
        AppState state(defaults);
        QCOMPARE(state.modelIdFor(preset), expected);
    }

    void everySettingSurvivesARestart_data() { addPersistedSettingRows(); }

    void everySettingSurvivesARestart()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, otherValue);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            JsonFileUserDefaults defaults(path);
            AppState state(defaults);
            QVERIFY(state.setProperty(property, otherValue));
        }
        JsonFileUserDefaults defaults(path);
        AppState restarted(defaults);
        QCOMPARE(normalized(restarted.property(property)), normalized(otherValue));
    }

private:
};

PARLOVA_TEST_GUILESS_MAIN(TestAppState)
#include "tst_appstate.moc"

#include "Core/ModelPreset.h"
#include "Core/RecordingMode.h"
#include "Core/TranscriptionState.h"
#include "Core/WhisperLanguage.h"
#include "TestMain.h"

#include <QTest>

class TestEnumerations : public QObject {
    Q_OBJECT

private slots:
    void rawValuesRoundTrip()
    {
        for (RecordingMode mode : allRecordingModes)
            QCOMPARE(recordingModeFromRawValue(rawValue(mode)), mode);
        for (ModelPreset preset : allModelPresets)
            QCOMPARE(modelPresetFromRawValue(rawValue(preset)), preset);
        for (WhisperLanguage language : allWhisperLanguages)
            QCOMPARE(whisperLanguageFromRawValue(rawValue(language)), language);
    }

    void unknownRawValuesYieldNone_data()
    {
        QTest::addColumn<QString>("raw");
        for (const char* raw : {"toggle", "hold to talk", "Hold  to Talk", "", "medium", "MEDIUM", "EN", "en-US",
                                "English", "Auto"})
            QTest::newRow(raw) << QString::fromUtf8(raw);
    }

    void unknownRawValuesYieldNone()
    {
        QFETCH(QString, raw);
        QVERIFY(!recordingModeFromRawValue(raw));
        QVERIFY(!modelPresetFromRawValue(raw));
        QVERIFY(!whisperLanguageFromRawValue(raw));
    }

    void presetTable()
    {
        QCOMPARE(icon(ModelPreset::large), QStringLiteral("checkmark.seal"));
        QCOMPARE(trait(ModelPreset::medium), QStringLiteral("Balanced"));
        QCOMPARE(defaultModelId(ModelPreset::medium), QStringLiteral("small-q8_0"));
        ModelPresetSet set{ModelPreset::small, ModelPreset::small};
        QCOMPARE(set.size(), 1);
    }

    void onlyEnglishAndAutoHaveHints()
    {
        for (WhisperLanguage language : allWhisperLanguages) {
            const bool expected = language == WhisperLanguage::english || language == WhisperLanguage::autoDetect;
            QCOMPARE(hint(language).has_value(), expected);
        }
        QCOMPARE(statusText(TranscriptionState::listening), QStringLiteral("Listening..."));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestEnumerations)
#include "tst_enumerations.moc"

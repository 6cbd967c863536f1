#include "SettingChoices.h"

#include "Core/RecordingMode.h"
#include "Core/WhisperLanguage.h"

#include <QVariantMap>

SettingChoices::SettingChoices(QObject* parent)
    : QObject(parent)
{
}

QStringList SettingChoices::recordingModes()
{
    QStringList modes;
    for (const RecordingMode mode : allRecordingModes)
        modes.append(rawValue(mode));
    return modes;
}

QVariantList SettingChoices::languages()
{
    QVariantList languages;
    for (const WhisperLanguage language : allWhisperLanguages) {
        languages.append(QVariantMap{
            {QStringLiteral("value"), rawValue(language)},
            {QStringLiteral("name"), displayName(language)},
            {QStringLiteral("hint"), hint(language).value_or(QString())},
        });
    }
    return languages;
}

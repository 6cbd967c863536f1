#include "WhisperLanguage.h"

namespace {

struct LanguageRow {
    WhisperLanguage language;
    const char* code;
    const char* displayName;
    const char* hint;
};

constexpr LanguageRow languageTable[] = {
    {WhisperLanguage::english, "en", "English", "Best accuracy"},
    {WhisperLanguage::polish, "pl", "Polish", nullptr},
    {WhisperLanguage::german, "de", "German", nullptr},
    {WhisperLanguage::spanish, "es", "Spanish", nullptr},
    {WhisperLanguage::french, "fr", "French", nullptr},
    {WhisperLanguage::italian, "it", "Italian", nullptr},
    {WhisperLanguage::portuguese, "pt", "Portuguese", nullptr},
    {WhisperLanguage::russian, "ru", "Russian", nullptr},
    {WhisperLanguage::japanese, "ja", "Japanese", nullptr},
    {WhisperLanguage::chinese, "zh", "Chinese", nullptr},
    {WhisperLanguage::autoDetect, "auto", "Auto-detect", "May be slower"},
};

const LanguageRow& row(WhisperLanguage language)
{
    return languageTable[static_cast<int>(language)];
}

} // namespace

QString rawValue(WhisperLanguage language)
{
    return QString::fromLatin1(row(language).code);
}

std::optional<WhisperLanguage> whisperLanguageFromRawValue(const QString& raw)
{
    for (const LanguageRow& r : languageTable) {
        if (raw == QLatin1String(r.code))
            return r.language;
    }
    return std::nullopt;
}

QString displayName(WhisperLanguage language)
{
    return QString::fromLatin1(row(language).displayName);
}

std::optional<QString> hint(WhisperLanguage language)
{
    const char* text = row(language).hint;
    return text ? std::optional<QString>(QString::fromLatin1(text)) : std::nullopt;
}

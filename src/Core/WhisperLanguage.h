#pragma once

#include <QString>

#include <array>
#include <optional>

// The recognition language. The raw value is the code given to the recognizer and the corrector.
enum class WhisperLanguage { english, polish, german, spanish, french, italian, portuguese, russian, japanese, chinese, autoDetect };

inline constexpr std::array allWhisperLanguages{
    WhisperLanguage::english, WhisperLanguage::polish, WhisperLanguage::german, WhisperLanguage::spanish,
    WhisperLanguage::french, WhisperLanguage::italian, WhisperLanguage::portuguese, WhisperLanguage::russian,
    WhisperLanguage::japanese, WhisperLanguage::chinese, WhisperLanguage::autoDetect};

QString rawValue(WhisperLanguage language);
std::optional<WhisperLanguage> whisperLanguageFromRawValue(const QString& raw);

inline QString id(WhisperLanguage language) { return rawValue(language); }
QString displayName(WhisperLanguage language);
std::optional<QString> hint(WhisperLanguage language);

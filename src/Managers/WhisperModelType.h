#pragma once

#include <QString>

#include <array>

// The four engine model types the presets map onto. The id is also the catalog id of the full model of
// that size; the display name is the id capitalized.
enum class WhisperModelType { tiny, base, small, medium };

inline constexpr std::array allWhisperModelTypes{WhisperModelType::tiny, WhisperModelType::base,
                                                 WhisperModelType::small, WhisperModelType::medium};

QString id(WhisperModelType type);
QString displayName(WhisperModelType type);

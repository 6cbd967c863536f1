#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

// The three presets offered by the menu-bar panel, the settings and onboarding.
// The raw value is the stored form, the display name and the id at once.
enum class ModelPreset { small, medium, large };

inline constexpr std::array allModelPresets{ModelPreset::small, ModelPreset::medium, ModelPreset::large};

QString rawValue(ModelPreset preset);
std::optional<ModelPreset> modelPresetFromRawValue(const QString& raw);

inline QString displayName(ModelPreset preset) { return rawValue(preset); }
inline QString id(ModelPreset preset) { return rawValue(preset); }
// Symbol image name of the preset's icon.
QString icon(ModelPreset preset);
QString trait(ModelPreset preset);
// Catalog model used when the user has assigned none to the preset.
QString defaultModelId(ModelPreset preset);

inline size_t qHash(ModelPreset preset, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(preset), seed);
}

using ModelPresetSet = QSet<ModelPreset>;

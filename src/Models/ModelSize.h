#pragma once

#include <QString>

#include <array>
#include <optional>

// Size class of a catalog model, ordered from the smallest to the largest.
enum class ModelSize { tiny, base, small, medium, largeV2, largeV3, largeV3Turbo };

inline constexpr std::array allModelSizes{ModelSize::tiny,    ModelSize::base,    ModelSize::small,
                                          ModelSize::medium,  ModelSize::largeV2, ModelSize::largeV3,
                                          ModelSize::largeV3Turbo};

QString rawValue(ModelSize size);
std::optional<ModelSize> modelSizeFromRawValue(const QString& raw);
QString displayName(ModelSize size);
// Rises with the declaration order; the comparison operators of the enumeration follow it.
inline constexpr int order(ModelSize size) { return static_cast<int>(size); }

#pragma once

#include <QString>

#include <array>
#include <optional>

// How a catalog model's weights are stored.
enum class QuantizationType { none, q5_0, q5_1, q8_0 };

inline constexpr std::array allQuantizationTypes{QuantizationType::none, QuantizationType::q5_0,
                                                 QuantizationType::q5_1, QuantizationType::q8_0};

QString rawValue(QuantizationType quantization);
std::optional<QuantizationType> quantizationTypeFromRawValue(const QString& raw);

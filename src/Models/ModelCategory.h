#pragma once

#include <QString>

#include <array>
#include <optional>

// The two groups the model lists show: original models and their compressed variants.
enum class ModelCategory { full, quantized };

inline constexpr std::array allModelCategories{ModelCategory::full, ModelCategory::quantized};

QString rawValue(ModelCategory category);
std::optional<ModelCategory> modelCategoryFromRawValue(const QString& raw);
QString displayName(ModelCategory category);
QString description(ModelCategory category);

#include "ModelCategory.h"

#include "Support/RawValue.h"

QString rawValue(ModelCategory category)
{
    switch (category) {
    case ModelCategory::full: return QStringLiteral("Full");
    case ModelCategory::quantized: return QStringLiteral("Quantized");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ModelCategory> modelCategoryFromRawValue(const QString& raw)
{
    return caseWithRawValue(allModelCategories, raw);
}

QString displayName(ModelCategory category)
{
    switch (category) {
    case ModelCategory::full: return QStringLiteral("Full (Best Quality)");
    case ModelCategory::quantized: return QStringLiteral("Quantized (Smaller)");
    }
    Q_UNREACHABLE();
    return {};
}

QString description(ModelCategory category)
{
    switch (category) {
    case ModelCategory::full:
        return QStringLiteral("Original models with maximum accuracy. Larger file sizes but best transcription quality.");
    case ModelCategory::quantized:
        return QStringLiteral(
            "Compressed models that are 50-65% smaller with minimal quality loss. Great for limited storage.");
    }
    Q_UNREACHABLE();
    return {};
}

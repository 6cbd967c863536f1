#include "ModelPreset.h"

#include "Support/RawValue.h"

QString rawValue(ModelPreset preset)
{
    switch (preset) {
    case ModelPreset::small: return QStringLiteral("Small");
    case ModelPreset::medium: return QStringLiteral("Medium");
    case ModelPreset::large: return QStringLiteral("Large");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ModelPreset> modelPresetFromRawValue(const QString& raw)
{
    return caseWithRawValue(allModelPresets, raw);
}

QString icon(ModelPreset preset)
{
    switch (preset) {
    case ModelPreset::small: return QStringLiteral("hare");
    case ModelPreset::medium: return QStringLiteral("scalemass");
    case ModelPreset::large: return QStringLiteral("checkmark.seal");
    }
    Q_UNREACHABLE();
    return {};
}

QString trait(ModelPreset preset)
{
    switch (preset) {
    case ModelPreset::small: return QStringLiteral("Fast");
    case ModelPreset::medium: return QStringLiteral("Balanced");
    case ModelPreset::large: return QStringLiteral("Accurate");
    }
    Q_UNREACHABLE();
    return {};
}

QString defaultModelId(ModelPreset preset)
{
    switch (preset) {
    case ModelPreset::small: return QStringLiteral("base");
    case ModelPreset::medium: return QStringLiteral("small-q8_0");
    case ModelPreset::large: return QStringLiteral("small");
    }
    Q_UNREACHABLE();
    return {};
}

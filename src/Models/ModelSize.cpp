#include "ModelSize.h"

#include "Support/RawValue.h"

QString rawValue(ModelSize size)
{
    switch (size) {
    case ModelSize::tiny: return QStringLiteral("tiny");
    case ModelSize::base: return QStringLiteral("base");
    case ModelSize::small: return QStringLiteral("small");
    case ModelSize::medium: return QStringLiteral("medium");
    case ModelSize::largeV2: return QStringLiteral("large-v2");
    case ModelSize::largeV3: return QStringLiteral("large-v3");
    case ModelSize::largeV3Turbo: return QStringLiteral("large-v3-turbo");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ModelSize> modelSizeFromRawValue(const QString& raw)
{
    return caseWithRawValue(allModelSizes, raw);
}

QString displayName(ModelSize size)
{
    switch (size) {
    case ModelSize::tiny: return QStringLiteral("Tiny");
    case ModelSize::base: return QStringLiteral("Base");
    case ModelSize::small: return QStringLiteral("Small");
    case ModelSize::medium: return QStringLiteral("Medium");
    case ModelSize::largeV2: return QStringLiteral("Large V2");
    case ModelSize::largeV3: return QStringLiteral("Large V3");
    case ModelSize::largeV3Turbo: return QStringLiteral("Large V3 Turbo");
    }
    Q_UNREACHABLE();
    return {};
}

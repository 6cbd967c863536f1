#include "QuantizationType.h"

#include "Support/RawValue.h"

QString rawValue(QuantizationType quantization)
{
    switch (quantization) {
    case QuantizationType::none: return QStringLiteral("none");
    case QuantizationType::q5_0: return QStringLiteral("q5_0");
    case QuantizationType::q5_1: return QStringLiteral("q5_1");
    case QuantizationType::q8_0: return QStringLiteral("q8_0");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<QuantizationType> quantizationTypeFromRawValue(const QString& raw)
{
    return caseWithRawValue(allQuantizationTypes, raw);
}

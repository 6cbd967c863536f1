#include "WhisperModelInfo.h"

#include "ModelCatalog.h"

#include <charconv>

QUrl WhisperModelInfo::downloadURL() const
{
    return downloadURL(ModelCatalog::baseAddress());
}

QUrl WhisperModelInfo::downloadURL(const QUrl& baseAddress) const
{
    return QUrl(baseAddress.toString() + fileName);
}

QString WhisperModelInfo::fileSizeFormatted() const
{
    if (fileSizeMB < 1024)
        return QString::number(fileSizeMB) + QStringLiteral(" MB");
    // to_chars rounds like printf's "%.1f" but never looks at the C locale, which the application sets
    // from the environment (a German desktop would otherwise get "1,5").
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fileSizeMB / 1024.0, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, result.ptr - buffer) + QStringLiteral(" GB");
}

std::optional<QString> WhisperModelInfo::badgeText() const
{
    if (id == QLatin1String("small-q8_0"))
        return QStringLiteral("Recommended");
    if (id == QLatin1String("large-v3-turbo"))
        return QStringLiteral("Best Quality");
    if (id == QLatin1String("tiny-q5_1"))
        return QStringLiteral("Fastest");
    return std::nullopt;
}

size_t qHash(const WhisperModelInfo& info, size_t seed) noexcept
{
    return qHashMulti(seed, info.id, info.displayName, info.fileName, rawValue(info.category), rawValue(info.size),
                      rawValue(info.quantization), info.fileSizeMB, info.accuracyStars, info.speedStars,
                      info.ramUsageMB, info.englishOnly);
}

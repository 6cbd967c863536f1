#include "ModelCatalog.h"

#include <QHash>

namespace ModelCatalog {
namespace {

WhisperModelInfo entry(const char* id, const char* displayName, ModelCategory category, ModelSize size,
                       QuantizationType quantization, int fileSizeMB, int accuracyStars, int speedStars,
                       int ramUsageMB, bool englishOnly)
{
    const QString modelId = QString::fromLatin1(id);
    return WhisperModelInfo{modelId,
                            QString::fromLatin1(displayName),
                            QStringLiteral("ggml-") + modelId + QStringLiteral(".bin"),
                            category,
                            size,
                            quantization,
                            fileSizeMB,
                            accuracyStars,
                            speedStars,
                            ramUsageMB,
                            englishOnly};
}

constexpr auto full = ModelCategory::full;
constexpr auto quantized = ModelCategory::quantized;
using S = ModelSize;
using Q = QuantizationType;

} // namespace

const QList<WhisperModelInfo>& fullModels()
{
    static const QList<WhisperModelInfo> models{
        entry("tiny", "Tiny", full, S::tiny, Q::none, 77, 2, 5, 200, false),
        entry("base", "Base", full, S::base, Q::none, 148, 3, 4, 300, false),
        entry("small", "Small", full, S::small, Q::none, 488, 4, 3, 600, false),
        entry("medium", "Medium", full, S::medium, Q::none, 1530, 5, 2, 1500, false),
        entry("large-v2", "Large V2", full, S::largeV2, Q::none, 3090, 5, 1, 3000, false),
        entry("large-v3", "Large V3", full, S::largeV3, Q::none, 3100, 5, 1, 3000, false),
        entry("large-v3-turbo", "Large V3 Turbo", full, S::largeV3Turbo, Q::none, 1620, 5, 3, 2000, false),
    };
    return models;
}

const QList<WhisperModelInfo>& quantizedModels()
{
    static const QList<WhisperModelInfo> models{
        entry("tiny-q5_1", "Tiny Q5", quantized, S::tiny, Q::q5_1, 31, 2, 5, 150, false),
        entry("tiny-q8_0", "Tiny Q8", quantized, S::tiny, Q::q8_0, 42, 2, 5, 160, false),
        entry("tiny.en-q5_1", "Tiny EN Q5", quantized, S::tiny, Q::q5_1, 31, 2, 5, 150, true),
        entry("tiny.en-q8_0", "Tiny EN Q8", quantized, S::tiny, Q::q8_0, 42, 2, 5, 160, true),
        entry("base-q5_1", "Base Q5", quantized, S::base, Q::q5_1, 57, 3, 4, 220, false),
        entry("base-q8_0", "Base Q8", quantized, S::base, Q::q8_0, 78, 3, 4, 250, false),
        entry("base.en-q5_1", "Base EN Q5", quantized, S::base, Q::q5_1, 57, 3, 4, 220, true),
        entry("base.en-q8_0", "Base EN Q8", quantized, S::base, Q::q8_0, 78, 3, 4, 250, true),
        entry("small-q5_1", "Small Q5", quantized, S::small, Q::q5_1, 181, 4, 3, 450, false),
        entry("small-q8_0", "Small Q8", quantized, S::small, Q::q8_0, 252, 4, 3, 500, false),
        entry("small.en-q5_1", "Small EN Q5", quantized, S::small, Q::q5_1, 181, 4, 3, 450, true),
        entry("small.en-q8_0", "Small EN Q8", quantized, S::small, Q::q8_0, 252, 4, 3, 500, true),
        entry("medium-q5_0", "Medium Q5", quantized, S::medium, Q::q5_0, 514, 5, 2, 1100, false),
        entry("medium-q8_0", "Medium Q8", quantized, S::medium, Q::q8_0, 823, 5, 2, 1300, false),
        entry("medium.en-q5_0", "Medium EN Q5", quantized, S::medium, Q::q5_0, 514, 5, 2, 1100, true),
        entry("medium.en-q8_0", "Medium EN Q8", quantized, S::medium, Q::q8_0, 823, 5, 2, 1300, true),
        entry("large-v2-q5_0", "Large V2 Q5", quantized, S::largeV2, Q::q5_0, 1080, 5, 1, 2200, false),
        entry("large-v2-q8_0", "Large V2 Q8", quantized, S::largeV2, Q::q8_0, 1660, 5, 1, 2600, false),
        entry("large-v3-q5_0", "Large V3 Q5", quantized, S::largeV3, Q::q5_0, 1080, 5, 1, 2200, false),
        entry("large-v3-turbo-q5_0", "Large V3 Turbo Q5", quantized, S::largeV3Turbo, Q::q5_0, 547, 5, 3, 1400,
              false),
        entry("large-v3-turbo-q8_0", "Large V3 Turbo Q8", quantized, S::largeV3Turbo, Q::q8_0, 874, 5, 3, 1700,
              false),
    };
    return models;
}

const QList<WhisperModelInfo>& allModels()
{
    static const QList<WhisperModelInfo> models = fullModels() + quantizedModels();
    return models;
}

const WhisperModelInfo& defaultModel()
{
    static const WhisperModelInfo& model = [] () -> const WhisperModelInfo& {
        const QList<WhisperModelInfo>& models = allModels();
        for (const WhisperModelInfo& info : models) {
            if (info.id == QLatin1String("small-q8_0"))
                return info;
        }
        return models.first();
    }();
    return model;
}

std::optional<WhisperModelInfo> model(const QString& id)
{
    for (const WhisperModelInfo& info : allModels()) {
        if (info.id == id)
            return info;
    }
    return std::nullopt;
}

std::optional<QByteArray> publishedSha1(const QString& id)
{
    static const QHash<QString, QByteArray> checksums{
        {QStringLiteral("tiny"), QByteArrayLiteral("bd577a113a864445d4c299885e0cb97d4ba92b5f")},
        {QStringLiteral("base"), QByteArrayLiteral("465707469ff3a37a2b9b8d8f89f2f99de7299dac")},
        {QStringLiteral("small"), QByteArrayLiteral("55356645c2b361a969dfd0ef2c5a50d530afd8d5")},
        {QStringLiteral("medium"), QByteArrayLiteral("fd9727b6e1217c2f614f9b698455c4ffd82463b4")},
        {QStringLiteral("large-v2"), QByteArrayLiteral("0f4c8e34f21cf1a914c59d8b3ce882345ad349d6")},
        {QStringLiteral("large-v2-q5_0"), QByteArrayLiteral("00e39f2196344e901b3a2bd5814807a769bd1630")},
        {QStringLiteral("large-v3"), QByteArrayLiteral("ad82bf6a9043ceed055076d0fd39f5f186ff8062")},
        {QStringLiteral("large-v3-q5_0"), QByteArrayLiteral("e6e2ed78495d403bef4b7cff42ef4aaadcfea8de")},
        {QStringLiteral("large-v3-turbo"), QByteArrayLiteral("4af2b29d7ec73d781377bfd1758ca957a807e941")},
        {QStringLiteral("large-v3-turbo-q5_0"), QByteArrayLiteral("e050f7970618a659205450ad97eb95a18d69c9ee")},
    };
    const auto found = checksums.constFind(id);
    if (found == checksums.cend())
        return std::nullopt;
    return *found;
}

QUrl baseAddress()
{
    return QUrl(QStringLiteral(PARLOVA_MODEL_BASE_URL));
}

} // namespace ModelCatalog

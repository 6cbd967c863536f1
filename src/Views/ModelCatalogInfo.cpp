#include "ModelCatalogInfo.h"

#include "Core/ModelPreset.h"
#include "Models/ModelCatalog.h"

namespace {

QVariantList entries(const QList<WhisperModelInfo>& infos)
{
    QVariantList list;
    list.reserve(infos.size());
    for (const WhisperModelInfo& info : infos)
        list.append(ModelCatalogInfo::entry(info));
    return list;
}

} // namespace

ModelCatalogInfo::ModelCatalogInfo(QObject* parent) : QObject(parent) { }

QVariantMap ModelCatalogInfo::entry(const WhisperModelInfo& info)
{
    return {
        {QStringLiteral("id"), info.id},
        {QStringLiteral("displayName"), info.displayName},
        {QStringLiteral("category"), rawValue(info.category)},
        {QStringLiteral("size"), rawValue(info.size)},
        {QStringLiteral("sizeName"), displayName(info.size)},
        {QStringLiteral("fileSizeFormatted"), info.fileSizeFormatted()},
        {QStringLiteral("badgeText"), info.badgeText().value_or(QString())},
        {QStringLiteral("englishOnly"), info.englishOnly},
        {QStringLiteral("accuracyStars"), info.accuracyStars},
        {QStringLiteral("speedStars"), info.speedStars},
    };
}

QVariantList ModelCatalogInfo::allModels()
{
    return entries(ModelCatalog::allModels());
}

QVariantList ModelCatalogInfo::sizes()
{
    QVariantList list;
    for (ModelSize size : allModelSizes) {
        list.append(QVariantMap{{QStringLiteral("rawValue"), rawValue(size)},
                                {QStringLiteral("displayName"), displayName(size)}});
    }
    return list;
}

QVariantList ModelCatalogInfo::categories()
{
    QVariantList list;
    for (ModelCategory category : allModelCategories) {
        list.append(QVariantMap{{QStringLiteral("rawValue"), rawValue(category)},
                                {QStringLiteral("displayName"), displayName(category)},
                                {QStringLiteral("description"), description(category)}});
    }
    return list;
}

QVariantList ModelCatalogInfo::presets()
{
    QVariantList list;
    for (ModelPreset preset : allModelPresets) {
        list.append(QVariantMap{{QStringLiteral("rawValue"), rawValue(preset)},
                                {QStringLiteral("displayName"), displayName(preset)},
                                {QStringLiteral("icon"), icon(preset)},
                                {QStringLiteral("trait"), trait(preset)}});
    }
    return list;
}

QVariantList ModelCatalogInfo::models(const QString& category, const QString& size)
{
    const std::optional<ModelCategory> wantedCategory = modelCategoryFromRawValue(category);
    const std::optional<ModelSize> wantedSize = modelSizeFromRawValue(size);
    QList<WhisperModelInfo> found;
    if (wantedCategory && wantedSize) {
        for (const WhisperModelInfo& info : ModelCatalog::allModels()) {
            if (info.category == *wantedCategory && info.size == *wantedSize)
                found.append(info);
        }
    }
    return entries(found);
}

QVariant ModelCatalogInfo::model(const QString& id)
{
    const std::optional<WhisperModelInfo> info = ModelCatalog::model(id);
    return info ? QVariant(entry(*info)) : QVariant();
}

QString ModelCatalogInfo::categoryDescription(const QString& category)
{
    const std::optional<ModelCategory> found = modelCategoryFromRawValue(category);
    return found ? description(*found) : QString();
}

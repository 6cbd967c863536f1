#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct WhisperModelInfo;

// The model catalog and the model presets as the model lists read them. Each catalog entry is a map
// with "id", "displayName", "category" (raw value), "size" (raw value), "sizeName",
// "fileSizeFormatted", "badgeText" ("" for none), "englishOnly", "accuracyStars" and "speedStars".
// QML: ModelCatalogInfo.models("Quantized", "tiny"), ModelCatalogInfo.model("base"), ...
class ModelCatalogInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Every catalog entry, in catalog order.
    Q_PROPERTY(QVariantList allModels READ allModels CONSTANT)
    // Each size class from the smallest up: {"rawValue", "displayName"}.
    Q_PROPERTY(QVariantList sizes READ sizes CONSTANT)
    // Each category in declaration order: {"rawValue", "displayName", "description"}.
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    // Each preset in order: {"rawValue", "displayName", "icon", "trait"}.
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)

public:
    explicit ModelCatalogInfo(QObject* parent = nullptr);

    static QVariantMap entry(const WhisperModelInfo& info);

    static QVariantList allModels();
    static QVariantList sizes();
    static QVariantList categories();
    static QVariantList presets();

    // The entries of the category (raw value) and size (raw value), in catalog order; none for a
    // category or size that does not exist.
    Q_INVOKABLE static QVariantList models(const QString& category, const QString& size);
    // The entry with exactly this id, or undefined.
    Q_INVOKABLE static QVariant model(const QString& id);
    // The category's description; "" for a raw value that names no category.
    Q_INVOKABLE static QString categoryDescription(const QString& category);
};

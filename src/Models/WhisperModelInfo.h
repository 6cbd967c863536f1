#pragma once

#include "ModelCategory.h"
#include "ModelSize.h"
#include "QuantizationType.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// One entry of the model catalog: a downloadable ggml model file and what the model lists show about it.
// A value; entries are compared and hashed by all their fields.
struct WhisperModelInfo {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString displayName MEMBER displayName CONSTANT)
    Q_PROPERTY(QString fileName MEMBER fileName CONSTANT)
    Q_PROPERTY(int fileSizeMB MEMBER fileSizeMB CONSTANT)
    Q_PROPERTY(int accuracyStars MEMBER accuracyStars CONSTANT)
    Q_PROPERTY(int speedStars MEMBER speedStars CONSTANT)
    Q_PROPERTY(int ramUsageMB MEMBER ramUsageMB CONSTANT)
    Q_PROPERTY(bool englishOnly MEMBER englishOnly CONSTANT)
    Q_PROPERTY(QString category READ categoryRawValue CONSTANT)
    Q_PROPERTY(QString sizeName READ sizeDisplayName CONSTANT)
    Q_PROPERTY(QString fileSizeFormatted READ fileSizeFormatted CONSTANT)
    Q_PROPERTY(QString badgeText READ badgeTextOrEmpty CONSTANT)

public:
    QString id;
    QString displayName;
    QString fileName;
    ModelCategory category = ModelCategory::full;
    ModelSize size = ModelSize::tiny;
    QuantizationType quantization = QuantizationType::none;
    int fileSizeMB = 0;
    int accuracyStars = 0;
    int speedStars = 0;
    int ramUsageMB = 0;
    bool englishOnly = false;

    // The repository's base address followed directly by the file name.
    QUrl downloadURL() const;
    QUrl downloadURL(const QUrl& baseAddress) const;
    // "874 MB" below 1024 MB, else gigabytes with one decimal ("1.0 GB"); the same in every locale.
    QString fileSizeFormatted() const;
    std::optional<QString> badgeText() const;

    bool operator==(const WhisperModelInfo& other) const = default;

private:
    QString categoryRawValue() const { return rawValue(category); }
    QString sizeDisplayName() const { return ::displayName(size); }
    QString badgeTextOrEmpty() const { return badgeText().value_or(QString()); }
};

size_t qHash(const WhisperModelInfo& info, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(WhisperModelInfo)

#pragma once

#include "WhisperModelInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The fixed list of model files the app can download and load. Immutable; safe to read from any thread.
namespace ModelCatalog {

// The original models, in catalog order.
const QList<WhisperModelInfo>& fullModels();
// The compressed variants, in catalog order.
const QList<WhisperModelInfo>& quantizedModels();
// fullModels() followed by quantizedModels().
const QList<WhisperModelInfo>& allModels();
// The model offered first: "small-q8_0".
const WhisperModelInfo& defaultModel();
// The entry whose id equals the given one exactly.
std::optional<WhisperModelInfo> model(const QString& id);

// The SHA-1 of the model's file, in lower-case hexadecimal, where whisper.cpp publishes it (its
// models/README.md lists the full models and the large q5_0 ones).
std::optional<QByteArray> publishedSha1(const QString& id);

// The model repository's base address, fixed when the app is built.
QUrl baseAddress();

} // namespace ModelCatalog

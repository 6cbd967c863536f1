#pragma once

#include "Models/ModelFileExpectation.h"
#include "Models/WhisperModelInfo.h"

#include <QByteArray>

// Bodies that the loopback repository serves as model files, and what downloads expect of them.

// size bytes that begin as a ggml model file does, the rest filled with filler.
inline QByteArray ggmlBody(qsizetype size, char filler = 'm')
{
    QByteArray body(size, filler);
    body.replace(0, qMin<qsizetype>(size, ModelFileExpectation::ggmlMagic.size()),
                 ModelFileExpectation::ggmlMagic.left(size));
    return body;
}

// Test bodies are far smaller than the catalog's files: any ggml file will do, and no checksum is asked.
inline ModelFileExpectation anyModelFile(const WhisperModelInfo&)
{
    return {};
}

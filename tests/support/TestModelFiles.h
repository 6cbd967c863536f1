#pragma once

#include "Models/ModelFileExpectation.h"
#include "Models/WhisperModelInfo.h"

#include <QByteArray>
#include <QtEndian>

#include <functional>

// Bodies that the loopback repository serves as model files, and what downloads expect of them.

// size bytes (at least 306) that are a whole ggml model file as its structure goes: the header of a
// model without layers, its eleven tensors, and the last tensor's data taking up the rest, each of its
// bytes given by byteAt(offset in the file). Too small for whisper.cpp to run, whole for the checks.
inline QByteArray ggmlBody(qsizetype size, const std::function<char(qsizetype)>& byteAt)
{
    QByteArray body;
    const auto int32 = [&body](qint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        body.append(bytes, 4);
    };
    body.append(ModelFileExpectation::ggmlMagic);
    for (qint32 value : {51864, 1500, 64, 1, 0, 448, 64, 1, 0, 1, 1})
        int32(value);
    int32(1); // mel filters: 1 × 1
    int32(1);
    int32(0);
    int32(0); // no tokens of its own
    for (int tensor = 0; tensor < 10; ++tensor) {
        int32(1); // one f32 element
        int32(2);
        int32(0);
        int32(1);
        body.append(QByteArrayLiteral("t") + QByteArray::number(tensor));
        int32(0);
    }
    const qsizetype lastHeader = 12 + 4 + 2;
    Q_ASSERT(size >= body.size() + lastHeader + 4);
    const qint32 elements = qint32((size - body.size() - lastHeader) / 4);
    int32(1);
    int32(2);
    int32(0);
    int32(elements);
    body.append("tz");
    // The data, then what is left over after the last tensor.
    while (body.size() < size)
        body.append(byteAt(body.size()));
    return body;
}

inline QByteArray ggmlBody(qsizetype size, char filler = 'm')
{
    return ggmlBody(size, [filler](qsizetype) { return filler; });
}

// Test bodies are far smaller than the catalog's files: any ggml file will do, and no checksum is asked.
inline ModelFileExpectation anyModelFile(const WhisperModelInfo&)
{
    return {};
}

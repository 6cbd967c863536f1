#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <limits>

struct WhisperModelInfo;

// What a downloaded file must be to be taken for a catalog model: a ggml file of a size plausible
// for the entry and, where the model's checksum is published, of that checksum.
struct ModelFileExpectation {
    // The first four bytes of every ggml model file (the magic 0x67676d6c, little-endian).
    static const QByteArray ggmlMagic;

    qint64 minimumBytes = 0;
    qint64 maximumBytes = std::numeric_limits<qint64>::max();
    // The published SHA-1, in lower-case hexadecimal; empty when none is published.
    QByteArray sha1;

    // The catalog's expectation for the entry: from 90% to 125% of its listed size (the listed sizes
    // are rounded, some in MB, some in MiB), and the checksum whisper.cpp publishes for the file.
    static ModelFileExpectation of(const WhisperModelInfo& info);
};

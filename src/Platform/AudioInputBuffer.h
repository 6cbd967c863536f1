#pragma once

#include "AudioInputFormat.h"

#include <QList>

// One block of raw input as the audio system delivered it: one list of float samples per channel,
// all of the same length (the frame count). A buffer whose samples could not be read as floats
// has no channel lists at all.
struct AudioInputBuffer {
    AudioInputFormat format;
    QList<QList<float>> channels;

    bool hasFloatData() const { return !channels.isEmpty(); }
    qsizetype frameLength() const { return channels.isEmpty() ? 0 : channels.first().size(); }
};

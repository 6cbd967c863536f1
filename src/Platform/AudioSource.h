#pragma once

#include "AudioInputBuffer.h"
#include "AudioInputFormat.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The audio input: the audio system's default device unless another is selected. Its methods are
// called on the main thread; the tap handler runs on a thread of the source's own, once per buffer
// of exactly the requested frame count.
class AudioSource {
public:
    using TapHandler = std::function<void(const AudioInputBuffer&)>;

    virtual ~AudioSource() = default;

    // The ids of the input devices the audio system offers right now.
    virtual QStringList inputDeviceIds() = 0;
    // The device that inputFormat() and start() use from now on: one of inputDeviceIds(), or empty
    // for the audio system's default. A device that has gone by then counts as empty.
    virtual void selectInput(const QString& deviceId) = 0;
    // The format the selected input delivers right now, read afresh at every call.
    virtual AudioInputFormat inputFormat() = 0;
    // Routes every buffer of frameCount frames to handler while the source runs. One tap at a time.
    virtual void installTap(int frameCount, TapHandler handler) = 0;
    // After it returns the handler is not called again and no call of it is in progress.
    virtual void removeTap() = 0;
    // Starts delivering; the audio system's error text when it refuses.
    virtual std::optional<QString> start() = 0;
    virtual void stop() = 0;
};

#pragma once

#include "AudioInputBuffer.h"
#include "AudioInputFormat.h"

#include <QString>

#include <functional>
#include <optional>

// The default audio input. Its methods are called on the main thread; the tap handler runs on a
// thread of the source's own, once per buffer of exactly the requested frame count.
class AudioSource {
public:
    using TapHandler = std::function<void(const AudioInputBuffer&)>;

    virtual ~AudioSource() = default;

    // The format the default input delivers right now, read afresh at every call.
    virtual AudioInputFormat inputFormat() = 0;
    // Routes every buffer of frameCount frames to handler while the source runs. One tap at a time.
    virtual void installTap(int frameCount, TapHandler handler) = 0;
    // After it returns the handler is not called again and no call of it is in progress.
    virtual void removeTap() = 0;
    // Starts delivering; the audio system's error text when it refuses.
    virtual std::optional<QString> start() = 0;
    virtual void stop() = 0;
};

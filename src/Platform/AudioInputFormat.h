#pragma once

// The format in which the default input delivers its samples. A rate of 0 or no channels means
// there is no usable input.
struct AudioInputFormat {
    double sampleRate = 0;
    int channelCount = 0;

    bool isUsable() const { return sampleRate > 0 && channelCount > 0; }
    friend bool operator==(const AudioInputFormat&, const AudioInputFormat&) = default;
};

#pragma once

#include "Platform/MicrophoneAuthorization.h"

// Linux has no per-application microphone permission: recording is possible, and so authorized,
// whenever the audio system offers a default input device. A request answers at once.
class LinuxMicrophoneAuthorization : public MicrophoneAuthorization {
public:
    bool isAuthorized() const override;
    void requestAccess(std::function<void(bool granted)> completion) override;
};

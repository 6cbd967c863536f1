#pragma once

#include <functional>

// Whether this process may record from the microphone, and the request for it.
class MicrophoneAuthorization {
public:
    virtual ~MicrophoneAuthorization() = default;

    // Asked afresh at every call.
    virtual bool isAuthorized() const = 0;
    // Calls completion exactly once with the answer; the platform may ask the user first.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
};

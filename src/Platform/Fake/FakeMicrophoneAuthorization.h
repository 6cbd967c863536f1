#pragma once

#include "Platform/MicrophoneAuthorization.h"

// A microphone authorization for tests: a settable status, and a request that grants or refuses as
// scripted and counts its calls.
class FakeMicrophoneAuthorization : public MicrophoneAuthorization {
public:
    bool isAuthorized() const override { return m_authorized; }
    void requestAccess(std::function<void(bool granted)> completion) override
    {
        ++m_requestCount;
        m_authorized = m_grantsRequests;
        completion(m_grantsRequests);
    }

    void setAuthorized(bool authorized) { m_authorized = authorized; }
    void setGrantsRequests(bool grants) { m_grantsRequests = grants; }
    int requestCount() const { return m_requestCount; }

private:
    bool m_authorized = false;
    bool m_grantsRequests = true;
    int m_requestCount = 0;
};

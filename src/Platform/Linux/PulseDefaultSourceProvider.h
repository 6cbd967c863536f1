#pragma once

#include "Platform/DefaultSourceProvider.h"

#include <chrono>

// Asks the PulseAudio server (or PipeWire through its PulseAudio interface) for its default source.
// Each question opens a connection of its own, so a change in the sound settings shows at the next
// call; a server that does not answer within the timeout counts as none. The server is the one the
// desktop names (PULSE_SERVER, the client configuration, the user's runtime folder); none is spawned.
class PulseDefaultSourceProvider : public DefaultSourceProvider {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{500};

    explicit PulseDefaultSourceProvider(std::chrono::milliseconds timeout = defaultTimeout);

    std::optional<QString> defaultSourceName() override;

private:
    std::chrono::milliseconds m_timeout;
};

#pragma once

#include <QString>

#include <optional>

// The microphone the user chose in the desktop's sound settings: the sound server's default source.
class DefaultSourceProvider {
public:
    virtual ~DefaultSourceProvider() = default;

    // The default source's name, asked afresh at every call; none when no sound server answered in
    // time or the server has no default source. Returns within a bounded time.
    virtual std::optional<QString> defaultSourceName() = 0;
};

#pragma once

#include <QString>

// Short feedback sounds by name ("Pop", "Tink"). Playing never blocks; a sound that cannot be found
// or played is silently skipped.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    virtual void play(const QString& name) = 0;
};

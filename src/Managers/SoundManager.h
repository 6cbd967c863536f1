#pragma once

#include <memory>

class SoundPlayer;

// The two feedback sounds of a dictation: "Pop" at the start, "Tink" at the end.
class SoundManager {
public:
    // Uses the desktop's sound theme.
    SoundManager();
    explicit SoundManager(std::unique_ptr<SoundPlayer> player);
    ~SoundManager();

    void playStartSound();
    void playStopSound();

private:
    std::unique_ptr<SoundPlayer> m_player;
};

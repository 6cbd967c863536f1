#pragma once

#include "Platform/SoundPlayer.h"

#include <QThreadPool>

#include <optional>

struct ca_context;

// Plays the feedback sounds from the desktop's sound theme through libcanberra. All libcanberra
// work (connecting to the sound server, starting a sound) runs on a worker thread of its own.
class LinuxSoundPlayer : public SoundPlayer {
public:
    LinuxSoundPlayer();
    ~LinuxSoundPlayer() override;

    void play(const QString& name) override;

    // The sound theme's event id that stands for a named sound; none for an unknown name.
    static std::optional<QString> themeEventId(const QString& name);

private:
    void playOnWorker(const QByteArray& eventId);

    QThreadPool m_worker;
    ca_context* m_context = nullptr; // worker thread only
    bool m_contextFailed = false;    // worker thread only
};

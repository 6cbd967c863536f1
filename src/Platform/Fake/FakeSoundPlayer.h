#pragma once

#include "Platform/SoundPlayer.h"

#include <QStringList>

// A sound player for tests: remembers the names it was asked to play.
class FakeSoundPlayer : public SoundPlayer {
public:
    void play(const QString& name) override { m_played.append(name); }

    const QStringList& played() const { return m_played; }

private:
    QStringList m_played;
};

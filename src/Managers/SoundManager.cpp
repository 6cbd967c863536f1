#include "SoundManager.h"

#include "Platform/Platform.h"
#include "Platform/SoundPlayer.h"

SoundManager::SoundManager()
    : SoundManager(createSoundPlayer())
{
}

SoundManager::SoundManager(std::unique_ptr<SoundPlayer> player)
    : m_player(std::move(player))
{
}

SoundManager::~SoundManager() = default;

void SoundManager::playStartSound()
{
    m_player->play(QStringLiteral("Pop"));
}

void SoundManager::playStopSound()
{
    m_player->play(QStringLiteral("Tink"));
}

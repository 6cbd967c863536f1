#include "WhisperManager.h"

WhisperManager::WhisperManager(QObject* parent)
    : QObject(parent)
{
}

#include "LinuxMicrophoneAuthorization.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool LinuxMicrophoneAuthorization::isAuthorized() const
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

void LinuxMicrophoneAuthorization::requestAccess(std::function<void(bool granted)> completion)
{
    completion(isAuthorized());
}

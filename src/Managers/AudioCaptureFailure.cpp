#include "AudioCaptureFailure.h"

AudioCaptureFailure::AudioCaptureFailure(AudioCaptureError error)
    : m_cause(error)
{
}

AudioCaptureFailure::AudioCaptureFailure(QString description)
    : m_cause(std::move(description))
{
}

AudioCaptureFailure AudioCaptureFailure::fromAudioSystem(const QString& description)
{
    return AudioCaptureFailure(description);
}

std::optional<AudioCaptureError> AudioCaptureFailure::error() const
{
    if (const auto* error = std::get_if<AudioCaptureError>(&m_cause))
        return *error;
    return std::nullopt;
}

QString AudioCaptureFailure::description() const
{
    if (const auto* error = std::get_if<AudioCaptureError>(&m_cause))
        return caseName(*error);
    return std::get<QString>(m_cause);
}

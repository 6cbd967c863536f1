#pragma once

#include "AudioCaptureError.h"

#include <QString>

#include <optional>
#include <variant>

// Why a recording did not start: one of the capture service's own errors, or the audio system's
// error passed on as it came.
class AudioCaptureFailure {
public:
    AudioCaptureFailure(AudioCaptureError error);
    static AudioCaptureFailure fromAudioSystem(const QString& description);

    // The service's own error; none when the audio system refused.
    std::optional<AudioCaptureError> error() const;
    // The error's text for log lines: the case name of an own error, else the audio system's text.
    QString description() const;

    friend bool operator==(const AudioCaptureFailure&, const AudioCaptureFailure&) = default;

private:
    explicit AudioCaptureFailure(QString description);

    std::variant<AudioCaptureError, QString> m_cause;
};

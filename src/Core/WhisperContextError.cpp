#include "WhisperContextError.h"

WhisperContextError::WhisperContextError(Code code)
    : m_code(code), m_what(localizedDescription().toUtf8())
{
}

QString WhisperContextError::caseName() const
{
    switch (m_code) {
    case Code::modelNotFound: return QStringLiteral("modelNotFound");
    case Code::modelLoadFailed: return QStringLiteral("modelLoadFailed");
    case Code::transcriptionFailed: return QStringLiteral("transcriptionFailed");
    case Code::notReady: return QStringLiteral("notReady");
    case Code::outOfMemory: return QStringLiteral("outOfMemory");
    }
    Q_UNREACHABLE();
    return {};
}

QString WhisperContextError::localizedDescription() const
{
    switch (m_code) {
    case Code::modelNotFound: return QStringLiteral("Model file not found");
    case Code::modelLoadFailed: return QStringLiteral("Failed to load whisper model");
    case Code::transcriptionFailed: return QStringLiteral("Transcription failed");
    case Code::notReady: return QStringLiteral("Whisper context not ready");
    case Code::outOfMemory: return QStringLiteral("Not enough memory to load the model");
    }
    Q_UNREACHABLE();
    return {};
}

const char* WhisperContextError::what() const noexcept
{
    return m_what.constData();
}

void WhisperContextError::raise() const
{
    throw *this;
}

WhisperContextError* WhisperContextError::clone() const
{
    return new WhisperContextError(*this);
}

#include "WhisperError.h"

WhisperError::WhisperError(Code code)
    : m_code(code), m_what(localizedDescription().toUtf8())
{
}

QString WhisperError::caseName() const
{
    switch (m_code) {
    case Code::modelNotFound: return QStringLiteral("modelNotFound");
    case Code::modelNotLoaded: return QStringLiteral("modelNotLoaded");
    case Code::downloadFailed: return QStringLiteral("downloadFailed");
    case Code::transcriptionFailed: return QStringLiteral("transcriptionFailed");
    }
    Q_UNREACHABLE();
    return {};
}

QString WhisperError::localizedDescription() const
{
    switch (m_code) {
    case Code::modelNotFound: return QStringLiteral("Model file not found. Please download the model first.");
    case Code::modelNotLoaded: return QStringLiteral("No model is loaded. Please load a model first.");
    case Code::downloadFailed: return QStringLiteral("Failed to download the model.");
    case Code::transcriptionFailed: return QStringLiteral("Transcription failed.");
    }
    Q_UNREACHABLE();
    return {};
}

const char* WhisperError::what() const noexcept
{
    return m_what.constData();
}

void WhisperError::raise() const
{
    throw *this;
}

WhisperError* WhisperError::clone() const
{
    return new WhisperError(*this);
}

#pragma once

#include <QException>
#include <QString>

// The errors the transcription engine reports. Thrown through the engine's futures, so it is a
// QException: QFuture::onFailed([](const WhisperContextError& error) { ... }) receives it.
class WhisperContextError : public QException {
public:
    // outOfMemory: the model or its decoding state did not fit in the memory there is; the file
    // may be sound, and a later load may succeed.
    enum class Code { modelNotFound, modelLoadFailed, transcriptionFailed, notReady, outOfMemory };

    explicit WhisperContextError(Code code);

    Code code() const { return m_code; }
    // The case name, as log lines write the error: "modelNotFound".
    QString caseName() const;
    // The fixed message: "Model file not found".
    QString localizedDescription() const;

    const char* what() const noexcept override;
    void raise() const override;
    WhisperContextError* clone() const override;

    friend bool operator==(const WhisperContextError& a, const WhisperContextError& b) { return a.m_code == b.m_code; }

private:
    Code m_code;
    QByteArray m_what;
};

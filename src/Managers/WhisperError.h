#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// The errors of the model service. Thrown through its futures, so it is a QException:
// QFuture::onFailed([](const WhisperError& error) { ... }) receives it.
class WhisperError : public QException {
public:
    enum class Code { modelNotFound, modelNotLoaded, downloadFailed, transcriptionFailed };

    explicit WhisperError(Code code);

    Code code() const { return m_code; }
    // The case name, as log lines write the error: "modelNotFound".
    QString caseName() const;
    // The fixed message: "Model file not found. Please download the model first."
    QString localizedDescription() const;

    const char* what() const noexcept override;
    void raise() const override;
    WhisperError* clone() const override;

    friend bool operator==(const WhisperError& a, const WhisperError& b) { return a.m_code == b.m_code; }

private:
    Code m_code;
    QByteArray m_what;
};

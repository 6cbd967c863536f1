#pragma once

#include "Recognizer.h"

#include <whisper.h>

// The recognizer over whisper.cpp.
class WhisperRecognizer : public Recognizer {
public:
    WhisperRecognizer();
    ~WhisperRecognizer() override;

    WhisperRecognizer(const WhisperRecognizer&) = delete;
    WhisperRecognizer& operator=(const WhisperRecognizer&) = delete;

    LoadResult load(const QString& path) override;
    void unload() override;
    bool hasModel() const override { return m_context != nullptr; }
    int run(const RecognizerParameters& parameters, const float* samples, int count) override;
    QStringList segmentTexts() const override;

    // The context parameters every model is opened with.
    static whisper_context_params contextParameters();
    // The greedy defaults with the block's fields applied. The strings and the interruption point
    // into parameters, which must outlive the result.
    static whisper_full_params fullParameters(const RecognizerParameters& parameters);

    // Silences whisper.cpp's and ggml's logging, listening only for the warning that a file held no
    // tensors. Process-wide; the first recognizer does it.
    static void silenceLogging();

private:
    whisper_context* m_context = nullptr;
    whisper_state* m_state = nullptr; // a second decoding state, kept while the model is loaded
};

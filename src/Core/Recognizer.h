#pragma once

#include <QString>
#include <QStringList>

struct RecognizerParameters;

// The speech recognizer under the engine: one loaded model, one run at a time, and the segment
// texts of the last run. The engine calls it from its own worker thread only.
class Recognizer {
public:
    // outOfMemory: the memory for the model's weights or its decoding state could not be had; the
    // file itself may be sound.
    enum class LoadResult { loaded, modelUnreadable, outOfMemory };

    virtual ~Recognizer() = default;

    // Opens the model file at path (flash attention on) and creates its decoding state. A file
    // without the model's weights (cut short inside its header), or without all of them, is
    // unreadable. On failure nothing stays allocated.
    virtual LoadResult load(const QString& path) = 0;
    // Frees the decoding state, then the model; harmless when nothing is loaded.
    virtual void unload() = 0;
    virtual bool hasModel() const = 0;

    // Resets the timings and recognizes count samples of 16 kHz mono audio; 0 on success, a
    // negative code when the parameters' interruption (or abandonAll()) cut the run short.
    virtual int run(const RecognizerParameters& parameters, const float* samples, int count) = 0;
    // The texts of the last run's segments in order, missing ones left out.
    virtual QStringList segmentTexts() const = 0;

    // Cuts every run short, the running ones and all later ones: for the end of the process, so
    // that no engine thread still computes while the process tears down.
    static void abandonAll();
    static bool isAbandoned();
};

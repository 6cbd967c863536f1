#pragma once

#include "Core/Recognizer.h"
#include "Core/RecognizerParameters.h"

#include <QList>
#include <QThread>

#include <mutex>

// A recognizer that answers each run with the next scripted hypothesis and records what it was given.
// Runs beyond the script answer with no segments.
class ScriptedRecognizer : public Recognizer {
public:
    struct Answer {
        QStringList segments;
        int code = 0;
    };
    struct Run {
        RecognizerParameters parameters;
        QList<float> samples;
        QThread* thread = nullptr;
    };

    // The results of the coming runs, in order.
    void script(QList<Answer> answers);
    void setLoadResult(LoadResult result);
    QList<Run> runs() const;
    int unloadCount() const;

    LoadResult load(const QString& path) override;
    void unload() override;
    bool hasModel() const override;
    int run(const RecognizerParameters& parameters, const float* samples, int count) override;
    QStringList segmentTexts() const override;

private:
    mutable std::mutex m_mutex;
    QList<Answer> m_script;
    QList<Run> m_runs;
    QStringList m_segments;
    LoadResult m_loadResult = LoadResult::loaded;
    bool m_hasModel = false;
    int m_unloadCount = 0;
};

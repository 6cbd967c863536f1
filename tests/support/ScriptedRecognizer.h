#pragma once

#include "Core/Recognizer.h"
#include "Core/RecognizerParameters.h"

#include <QList>
#include <QThread>

#include <condition_variable>
#include <mutex>

// A recognizer that answers each run with the next scripted hypothesis and records what it was given.
// Runs beyond the script answer with no segments.
class ScriptedRecognizer : public Recognizer {
public:
    struct Answer {
        QStringList segments;
        int code = 0;
        // The run throws std::out_of_range instead, as whisper.cpp does over a model without weights.
        bool throws = false;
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
    // From now on each run waits until the test lets it through with releaseRun(), as a slow
    // recognizer would. A run whose interruption is requested meanwhile gives up at once, as
    // whisper.cpp does, with abortedCode and no segments.
    void holdRuns();
    void releaseRun();
    // Waits until the given number of runs have begun, held or not; false once a hang is plain.
    bool waitForRunsBegun(int count);
    static constexpr int abortedCode = -6;
    // The same for model loads.
    void holdLoads();
    void releaseLoad();
    int unloadCount() const;

    LoadResult load(const QString& path) override;
    void unload() override;
    bool hasModel() const override;
    int run(const RecognizerParameters& parameters, const float* samples, int count) override;
    QStringList segmentTexts() const override;

private:
    mutable std::mutex m_mutex;
    // Holds calls back until the test lets them through, one per release.
    struct Gate {
        bool holds = false;
        int released = 0;
    };
    // False when the interruption was requested before the gate let the call through.
    bool passThrough(Gate& gate, std::unique_lock<std::mutex>& lock,
                     const RecognizerInterruption& interruption = {});
    void release(Gate& gate);

    std::condition_variable m_gateOpened;
    Gate m_runGate;
    Gate m_loadGate;
    QList<Answer> m_script;
    QList<Run> m_runs;
    QStringList m_segments;
    LoadResult m_loadResult = LoadResult::loaded;
    bool m_hasModel = false;
    int m_unloadCount = 0;
    int m_runsBegun = 0;
};

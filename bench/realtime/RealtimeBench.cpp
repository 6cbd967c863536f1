// A realtime dictation as the capture hands it over: chunks of 8000 samples (0.5 s) at the pace
// they are spoken, for a minute, then a release while a streaming pass runs. It prints how far the
// live text trailed the speech (the most that a segment's window end trailed the segment's
// delivery on the main thread), the longest streaming pass, and how long the release waited for
// the pass under way (from stopStreaming() to its future finishing). A second, short dictation is
// released 50 ms into its first pass, while the pass's encoder runs (its mel spectrogram takes a
// few milliseconds, its encoder over a second), and it prints that release's wait too.
// On a model of whisper "small" size a pass takes longer than the 1.5 s step here (its encoder
// alone 2 to 3 s): each pass then hears all the audio that arrived during the one before, and the
// lag stays about one pass. Random weights decode to the token limit, with the recognizer's
// temperature fallback, so their passes take several times longer than speech's.
// Usage: bench_realtime <model.bin> [seconds]
#include "BenchEngine.h"
#include "Core/Recognizer.h"
#include "Core/WhisperContext.h"
#include "Core/WhisperRecognizer.h"
#include "Platform/Platform.h"
#include "Platform/ProcessInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
QElapsedTimer sinceStart;

double now()
{
    return double(sinceStart.nsecsElapsed()) / 1e9;
}

// whisper.cpp, timed run by run.
class TimedRecognizer : public Recognizer {
public:
    LoadResult load(const QString& path) override { return m_whisper.load(path); }
    void unload() override { m_whisper.unload(); }
    bool hasModel() const override { return m_whisper.hasModel(); }
    int run(const RecognizerParameters& parameters, const float* samples, int count) override
    {
        const double start = now();
        m_runningSince = start;
        const int code = m_whisper.run(parameters, samples, count);
        m_runningSince = -1;
        const std::lock_guard lock(m_mutex);
        m_runSeconds.push_back(now() - start);
        return code;
    }
    QStringList segmentTexts() const override { return m_whisper.segmentTexts(); }

    // When the run under way began; negative when none runs.
    double runningSince() const { return m_runningSince; }
    double longestRun() const
    {
        const std::lock_guard lock(m_mutex);
        return m_runSeconds.empty() ? 0 : *std::max_element(m_runSeconds.begin(), m_runSeconds.end());
    }
    size_t runs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_runSeconds.size();
    }

private:
    WhisperRecognizer m_whisper;
    std::atomic<double> m_runningSince = -1;
    mutable std::mutex m_mutex;
    std::vector<double> m_runSeconds;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sinceStart.start();
    const auto [modelPath, seconds] = BenchEngine::arguments(argc, argv, "seconds", 60, 3);
    FILE* report = BenchEngine::takeStandardOutputForFigures();

    auto recognizer = std::make_unique<TimedRecognizer>();
    TimedRecognizer* timed = recognizer.get();
    auto engine = WhisperContext::create(std::move(recognizer), std::unique_ptr<ProcessInfo>(createProcessInfo()));
    try {
        engine->loadModel(modelPath).waitForFinished();
    } catch (const WhisperContextError& error) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], error.what());
        return 1;
    }

    // The speech, and some more for the release, which waits for a pass to be under way.
    constexpr qsizetype chunk = 8000;
    const QList<float> audio = BenchEngine::speechLikeAudio(seconds + 30);
    double start = 0;
    double lag = 0;
    int segments = 0;
    engine->startStreaming([&](const TranscriptionSegment& segment) {
        // The window's audio was all handed over at start + its end.
        lag = std::max(lag, now() - (start + segment.endTime()));
        ++segments;
    }).waitForFinished();

    // Each chunk is handed over once its last sample has been spoken, until released() says so.
    const auto dictate = [&](const std::function<bool(qsizetype handed)>& released) {
        start = now();
        qsizetype handed = 0;
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        pace.setInterval(5);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            while ((handed + 1) * chunk <= audio.size()
                   && start + double((handed + 1) * chunk) / WhisperContext::sampleRate <= now()) {
                engine->addAudioSamples(audio.mid(handed * chunk, chunk));
                ++handed;
            }
            if (released(handed))
                app.quit();
        });
        pace.start();
        app.exec();
        pace.stop();
        const double releasedAt = now();
        engine->stopStreaming().waitForFinished();
        return now() - releasedAt;
    };
    // The release comes past the dictation, once a pass has been under way for a moment.
    const double releaseWait = dictate([&](qsizetype handed) {
        const double since = timed->runningSince();
        return handed * chunk >= qsizetype(seconds) * WhisperContext::sampleRate && since >= 0 && now() - since > 0.2;
    });
    const double measuredLag = lag;
    const int measuredSegments = segments;
    const size_t measuredPasses = timed->runs();
    const double longestPass = timed->longestRun();

    // The release 50 ms into the first pass of a dictation, in its encoder.
    engine->startStreaming([](const TranscriptionSegment&) {}).waitForFinished();
    const double encoderReleaseWait = dictate([&](qsizetype) {
        const double since = timed->runningSince();
        return since >= 0 && now() - since > 0.05;
    });
    engine->unloadModel().waitForFinished();

    std::fprintf(report, "threads: %d, speech: %d s, streaming passes: %zu, segments: %d\n", WhisperContext::cpuCount(),
                 seconds, measuredPasses, measuredSegments);
    std::fprintf(report, "realtime live text lag over %d s: %.2f s\n", seconds, measuredLag);
    std::fprintf(report, "realtime longest pass: %.2f s\n", longestPass);
    std::fprintf(report, "realtime release wait for the pass under way: %.0f ms\n", releaseWait * 1000);
    std::fprintf(report, "realtime release wait in the encoder: %.0f ms\n", encoderReleaseWait * 1000);
    std::fclose(report);
    return 0;
}

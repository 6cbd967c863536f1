// Times one batch transcription of 5 s of audio through the engine against the same whisper.cpp
// call made directly, in alternating rounds, and one streaming pass over a full 15 s window. It
// names the whisper.cpp build it measured (native or portable) and the encoder's share of a run.
// Usage: bench_engine <model.bin> [rounds]
#include "Core/RecognizerParameters.h"
#include "Core/WhisperContext.h"
#include "Core/WhisperRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
QList<float> speechLikeAudio(double seconds)
{
    QList<float> samples(qsizetype(seconds * WhisperContext::sampleRate));
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const double t = double(i) / WhisperContext::sampleRate;
        samples[i] = float(0.1 * std::sin(2 * M_PI * 180 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    }
    return samples;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename T>
void settle(const QFuture<T>& future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <model.bin> [rounds]\n", argv[0]);
        return 2;
    }
    const QString modelPath = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // The engine logs to standard output; the figures go to the original one.
    std::fflush(stdout);
    FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), STDOUT_FILENO);
        std::fclose(null);
    }

    auto engine = WhisperContext::create();
    try {
        engine->loadModel(modelPath).waitForFinished();
    } catch (const WhisperContextError& error) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], error.what());
        return 1;
    }
    WhisperRecognizer::silenceLogging();
    whisper_context* raw = whisper_init_from_file_with_params(modelPath.toUtf8().constData(),
                                                              WhisperRecognizer::contextParameters());
    if (!raw) {
        std::fprintf(stderr, "cannot load %s directly\n", argv[1]);
        return 1;
    }

    const QList<float> audio = speechLikeAudio(5);
    const RecognizerParameters block = RecognizerParameters::batch(WhisperContext::cpuCount(), "en", {});
    const whisper_full_params parameters = WhisperRecognizer::fullParameters(block);

    // One untimed run each to warm caches and allocators.
    engine->transcribe(audio).waitForFinished();
    whisper_reset_timings(raw);
    whisper_full(raw, parameters, audio.constData(), int(audio.size()));

    std::vector<double> engineMs, rawMs, encoderMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        engine->transcribe(audio).waitForFinished();
        engineMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        whisper_reset_timings(raw);
        whisper_full(raw, parameters, audio.constData(), int(audio.size()));
        rawMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        encoderMs.push_back(whisper_get_timings(raw)->encode_ms);
    }
    whisper_free(raw);

    engine->startStreaming([](const TranscriptionSegment&) {}).waitForFinished();
    const QList<float> window = speechLikeAudio(double(WhisperContext::maxWindowSamples) / WhisperContext::sampleRate);
    timer.start();
    settle(engine->addAudioSamples(window));
    const double streamingMs = double(timer.nsecsElapsed()) / 1e6;
    engine->stopStreaming().waitForFinished();

    const double engineMedian = median(engineMs);
    const double rawMedian = median(rawMs);
    std::fprintf(report, "whisper.cpp build: %s (%s)\n", PARLOVA_WHISPER_BUILD, whisper_print_system_info());
    std::fprintf(report, "threads: %d, rounds: %d, audio: 5 s\n", WhisperContext::cpuCount(), rounds);
    std::fprintf(report, "engine batch median: %.1f ms\n", engineMedian);
    std::fprintf(report, "raw whisper_full median: %.1f ms\n", rawMedian);
    std::fprintf(report, "raw encoder median: %.1f ms\n", median(encoderMs));
    std::fprintf(report, "streaming pass over a 15 s window: %.1f ms\n", streamingMs);
    std::fprintf(report, "engine/raw ratio: %.2f\n", engineMedian / rawMedian);
    std::fclose(report);
    return 0;
}

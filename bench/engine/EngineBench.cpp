// Times one batch transcription of 5 s of audio through the engine against the same whisper.cpp
// call made directly, in alternating rounds, and the streaming pass of a dictation fed in 1.5 s
// steps at 15 s and at 60 s: the median of the first five passes over a full window (15 to 21 s)
// and of the last five up to 60 s. It names the whisper.cpp build it measured (native or
// portable) and the encoder's share of a run.
// whisper.cpp prompts each streaming run with the text of its earlier runs as well, up to half its
// text context. The random model writes a few tokens a run, so this context is still filling at
// 15 s and the later pass costs more; speech fills it within the first passes.
// Usage: bench_engine <model.bin> [rounds]
#include "BenchEngine.h"
#include "Core/RecognizerParameters.h"
#include "Core/WhisperContext.h"
#include "Core/WhisperRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
using BenchEngine::median;
using BenchEngine::speechLikeAudio;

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
    const auto [modelPath, rounds] = BenchEngine::arguments(argc, argv, "rounds", 5, 1);

    FILE* report = BenchEngine::takeStandardOutputForFigures();

    // The second engine runs a second dictation beside the first one's (below).
    auto engine = WhisperContext::create();
    auto later = WhisperContext::create();
    try {
        engine->loadModel(modelPath).waitForFinished();
        later->loadModel(modelPath).waitForFinished();
    } catch (const WhisperContextError& error) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], error.what());
        return 1;
    }
    whisper_context* raw = BenchEngine::openDirectly(modelPath);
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

    // The batch figures first: the streaming part takes long on a slow build.
    const double engineMedian = median(engineMs);
    const double rawMedian = median(rawMs);
    std::fprintf(report, "whisper.cpp build: %s (%s)\n", PARLOVA_WHISPER_BUILD, whisper_print_system_info());
    std::fprintf(report, "threads: %d, rounds: %d, audio: 5 s\n", WhisperContext::cpuCount(), rounds);
    std::fprintf(report, "engine batch median: %.1f ms\n", engineMedian);
    std::fprintf(report, "raw whisper_full median: %.1f ms\n", rawMedian);
    std::fprintf(report, "raw encoder median: %.1f ms\n", median(encoderMs));
    std::fprintf(report, "engine/raw ratio: %.2f\n", engineMedian / rawMedian);
    std::fflush(report);

    // Two dictations as the capture hands them over, each 1.5 s step starting one pass. The passes
    // at 15 to 21 s of one and at 54 to 60 s of the other are timed in alternation, so that both
    // figures see the same machine.
    const QList<float> dictation = speechLikeAudio(60);
    const auto pass = [&dictation, &timer](WhisperContext& context, int step) {
        const QList<float> chunk = dictation.mid(step * WhisperContext::chunkSize, WhisperContext::chunkSize);
        timer.start();
        settle(context.addAudioSamples(chunk));
        return double(timer.nsecsElapsed()) / 1e6;
    };
    engine->startStreaming([](const TranscriptionSegment&) {}).waitForFinished();
    later->startStreaming([](const TranscriptionSegment&) {}).waitForFinished();
    constexpr int timedPasses = 5;
    const int stepsTo15 = int(15 * WhisperContext::sampleRate / WhisperContext::chunkSize);
    const int stepsTo60 = int(60 * WhisperContext::sampleRate / WhisperContext::chunkSize);
    for (int step = 0; step < stepsTo15 - 1; ++step)
        pass(*engine, step);
    for (int step = 0; step < stepsTo60 - timedPasses; ++step)
        pass(*later, step);
    std::vector<double> passAt15Ms, passAt60Ms;
    for (int i = 0; i < timedPasses; ++i) {
        passAt15Ms.push_back(pass(*engine, stepsTo15 - 1 + i));
        passAt60Ms.push_back(pass(*later, stepsTo60 - timedPasses + i));
    }
    engine->stopStreaming().waitForFinished();
    later->stopStreaming().waitForFinished();

    std::fprintf(report, "streaming pass at 15 s of dictation: %.1f ms\n", median(passAt15Ms));
    std::fprintf(report, "streaming pass at 60 s of dictation: %.1f ms\n", median(passAt60Ms));
    std::fclose(report);
    return 0;
}

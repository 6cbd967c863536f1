// The encoder as the project builds and calls it (its whisper.cpp build, its context parameters and
// the engine's batch parameters on the engine's threads) against the same source tree built with
// upstream's own CMake defaults (upstream_encoder, its default parameters on the same threads), in
// alternating rounds of one run each, after one untimed run on each side. It prints both medians
// and their ratio, which is about 1 when the project builds whisper.cpp as fast as upstream does.
// Usage: bench_upstream <model.bin> [rounds]
#include "BenchEngine.h"
#include "Core/RecognizerParameters.h"
#include "Core/WhisperContext.h"
#include "Core/WhisperRecognizer.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
using BenchEngine::median;

// One run of the upstream build: its encoder's milliseconds, or nothing when it failed.
std::optional<double> upstreamRun(QProcess& upstream)
{
    upstream.write("run\n");
    while (!upstream.canReadLine()) {
        if (!upstream.waitForReadyRead(600000))
            return std::nullopt;
    }
    bool ok = false;
    const double milliseconds = upstream.readLine().trimmed().toDouble(&ok);
    return ok ? std::optional(milliseconds) : std::nullopt;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto [modelPath, rounds] = BenchEngine::arguments(argc, argv, "rounds", 5, 1);
    const int threads = WhisperContext::cpuCount();
    FILE* report = BenchEngine::takeStandardOutputForFigures();

    whisper_context* engine = BenchEngine::openDirectly(modelPath);
    if (!engine) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    const RecognizerParameters block = RecognizerParameters::batch(threads, "en", {});
    const whisper_full_params parameters = WhisperRecognizer::fullParameters(block);
    const QList<float> audio = BenchEngine::speechLikeAudio(5);
    const auto engineRun = [&] {
        whisper_reset_timings(engine);
        whisper_full(engine, parameters, audio.constData(), int(audio.size()));
        return double(whisper_get_timings(engine)->encode_ms);
    };

    QProcess upstream;
    upstream.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    upstream.start(QStringLiteral(PARLOVA_UPSTREAM_ENCODER), {modelPath, QString::number(threads)});
    if (!upstream.waitForStarted() || !upstreamRun(upstream)) {
        std::fprintf(stderr, "the upstream build did not run\n");
        return 1;
    }
    engineRun();

    std::vector<double> engineMs, upstreamMs;
    for (int round = 0; round < rounds; ++round) {
        engineMs.push_back(engineRun());
        const std::optional<double> milliseconds = upstreamRun(upstream);
        if (!milliseconds) {
            std::fprintf(stderr, "the upstream build did not run\n");
            return 1;
        }
        upstreamMs.push_back(*milliseconds);
    }
    upstream.closeWriteChannel();
    upstream.waitForFinished();
    whisper_free(engine);

    const double engineMedian = median(engineMs);
    const double upstreamMedian = median(upstreamMs);
    std::fprintf(report, "threads: %d, rounds: %d, audio: 5 s\n", threads, rounds);
    std::fprintf(report, "engine encoder median: %.1f ms\n", engineMedian);
    std::fprintf(report, "upstream build encoder median: %.1f ms\n", upstreamMedian);
    std::fprintf(report, "engine vs upstream build: %.2f\n", engineMedian / upstreamMedian);
    std::fclose(report);
    return 0;
}

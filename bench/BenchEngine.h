#pragma once

#include "Core/WhisperContext.h"
#include "Core/WhisperRecognizer.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// What the benchmarks that drive the engine directly share.
namespace BenchEngine {

// A voiced tone whose loudness moves like speech's: the recognizer gets audio that is neither
// silence nor noise.
inline QList<float> speechLikeAudio(double seconds)
{
    QList<float> samples(qsizetype(seconds * WhisperContext::sampleRate));
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const double t = double(i) / WhisperContext::sampleRate;
        samples[i] = float(0.1 * std::sin(2 * M_PI * 180 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    }
    return samples;
}

// A benchmark's command line: "<program> <model.bin> [count]", where the count is at least least
// and defaultCount when left out. A command line without the model exits with a usage line.
struct Arguments {
    QString modelPath;
    int count = 0;
};

inline Arguments arguments(int argc, char** argv, const char* countName, int defaultCount, int least)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <model.bin> [%s]\n", argv[0], countName);
        std::exit(2);
    }
    return {QString::fromLocal8Bit(argv[1]), argc > 2 ? std::max(least, std::atoi(argv[2])) : defaultCount};
}

// The model opened in whisper.cpp directly, as the engine's recognizer opens it, with whisper.cpp
// silenced; null when it cannot be opened.
inline whisper_context* openDirectly(const QString& modelPath)
{
    WhisperRecognizer::silenceLogging();
    return whisper_init_from_file_with_params(modelPath.toUtf8().constData(), WhisperRecognizer::contextParameters());
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The engine logs to standard output: from here on that goes nowhere, and the figures go to the
// stream returned, the original standard output.
inline FILE* takeStandardOutputForFigures()
{
    std::fflush(stdout);
    FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), STDOUT_FILENO);
        std::fclose(null);
    }
    return report;
}

} // namespace BenchEngine

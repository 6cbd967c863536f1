#pragma once

#include "Core/WhisperContext.h"

#include <QList>

#include <cmath>
#include <cstdio>
#include <unistd.h>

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

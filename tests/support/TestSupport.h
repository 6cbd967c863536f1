#pragma once

#include <QString>

// Folders the tests find their generated models and sources in.
inline QString testModelsDir() { return QStringLiteral(PARLOVA_TEST_MODELS_DIR); }
inline QString sourceDir() { return QStringLiteral(PARLOVA_SOURCE_DIR); }

// How long a test waits for what comes unless the program hangs: a limit that only tells a hang
// from a slow run, never one that says how fast something is. A minute, and five in a sanitizer
// build, whose whisper.cpp is unoptimised and whose tests run with every core busy.
constexpr int hangGuardMs = 60000 * PARLOVA_TEST_TIMEOUT_SCALE;

#pragma once

#include <QString>

// Writes one log line to standard output, followed by a line break, and flushes it.
// Safe to call from any thread; lines never interleave.
void logLine(const QString& line);

#pragma once

#include <QString>

// Writes one log line to standard output and flushes it. Safe to call from any thread.
void logLine(const QString& line);

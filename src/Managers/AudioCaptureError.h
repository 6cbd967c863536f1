#pragma once

#include <QString>

// The capture service's own errors. permissionDenied is declared for callers; nothing raises it.
enum class AudioCaptureError { engineNotInitialized, permissionDenied };

// The case name, which is also how the error appears in log lines.
QString caseName(AudioCaptureError error);

#include "AudioCaptureError.h"

QString caseName(AudioCaptureError error)
{
    switch (error) {
    case AudioCaptureError::engineNotInitialized: return QStringLiteral("engineNotInitialized");
    case AudioCaptureError::permissionDenied: return QStringLiteral("permissionDenied");
    }
    Q_UNREACHABLE();
    return {};
}

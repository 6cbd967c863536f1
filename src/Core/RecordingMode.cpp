#include "RecordingMode.h"

#include "Support/RawValue.h"

QString rawValue(RecordingMode mode)
{
    switch (mode) {
    case RecordingMode::holdToTalk: return QStringLiteral("Hold to Talk");
    case RecordingMode::toggle: return QStringLiteral("Toggle");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<RecordingMode> recordingModeFromRawValue(const QString& raw)
{
    return caseWithRawValue(allRecordingModes, raw);
}

#pragma once

#include <QString>

#include <array>
#include <optional>

// How the hotkey drives a recording. The raw value is both the stored form and the label.
enum class RecordingMode { holdToTalk, toggle };

inline constexpr std::array allRecordingModes{RecordingMode::holdToTalk, RecordingMode::toggle};

QString rawValue(RecordingMode mode);
std::optional<RecordingMode> recordingModeFromRawValue(const QString& raw);

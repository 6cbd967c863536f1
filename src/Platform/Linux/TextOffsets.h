#pragma once

#include <QString>

// Conversions between the two ways desktop toolkits count text offsets: UTF-16 code units (as
// text ranges of the accessibility interface do) and characters, that is code points (as GTK does).
// Offsets are clamped to the text; a UTF-16 offset inside a surrogate pair counts as the pair's start.
namespace TextOffsets {
qint64 codePointsToUtf16(const QString& text, qint64 codePoints);
qint64 utf16ToCodePoints(const QString& text, qint64 utf16Units);
// The length of the text in UTF-8 bytes.
qint64 utf8Length(const QString& text);
} // namespace TextOffsets

#include "TextOffsets.h"

namespace TextOffsets {

qint64 codePointsToUtf16(const QString& text, qint64 codePoints)
{
    qint64 units = 0;
    for (qint64 seen = 0; seen < codePoints && units < text.size(); ++seen) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

qint64 utf16ToCodePoints(const QString& text, qint64 utf16Units)
{
    const qint64 end = std::clamp<qint64>(utf16Units, 0, text.size());
    qint64 codePoints = 0;
    for (qint64 i = 0; i < end; ++i) {
        const bool secondHalf = i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate();
        if (!secondHalf)
            ++codePoints;
    }
    // An offset between the two halves of a pair stands at the pair's start.
    if (end > 0 && end < text.size() && text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
        --codePoints;
    return codePoints;
}

qint64 utf8Length(const QString& text)
{
    return text.toUtf8().size();
}

} // namespace TextOffsets

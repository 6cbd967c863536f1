#include "TranscriptionSegment.h"

#include <utility>

TranscriptionSegment::TranscriptionSegment(QString text, QString uncommitted, double startTime, double endTime,
                                           bool isPartial)
    : m_text(std::move(text)),
      m_uncommitted(std::move(uncommitted)),
      m_startTime(startTime),
      m_endTime(endTime),
      m_isPartial(isPartial)
{
}

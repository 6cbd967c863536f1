#include "TranscriptionState.h"

QString statusText(TranscriptionState state)
{
    switch (state) {
    case TranscriptionState::idle: return QStringLiteral("Ready");
    case TranscriptionState::listening: return QStringLiteral("Listening...");
    case TranscriptionState::transcribing: return QStringLiteral("Transcribing...");
    case TranscriptionState::inserting: return QStringLiteral("Inserting...");
    }
    Q_UNREACHABLE();
    return {};
}

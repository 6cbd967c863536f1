#pragma once

#include <QString>

// Where the dictation stands. A dictation moves idle, listening, transcribing, idle;
// nothing enters inserting, but every view still handles it.
enum class TranscriptionState { idle, listening, transcribing, inserting };

QString statusText(TranscriptionState state);

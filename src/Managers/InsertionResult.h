#pragma once

#include "Platform/AccessibilityElement.h"
#include "Platform/TextRange.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// What one insertion of text did in the focused application.
struct InsertionResult {
    // Whether the text went in: a write changed the element, or the paste keys were posted. A
    // write that the element never answered counts too (see uncertain).
    bool landed = false;
    // The element gave no answer to the write and could not be read after it: the text may be
    // there or not. It is never written again another way, and never taken away later.
    bool uncertain = false;
    // The user-perceived characters in front of the caret that the insertion put there, as many as
    // Delete presses take them away again. A field that formats or cuts the text counts what it
    // shows; a paste cannot be read back and counts the text as given; an uncertain write counts 0.
    qsizetype characters = 0;
    bool pasted = false;
    // Where it went: the element written to or, for a paste, the element that had the focus; null
    // when none was known. The top-level window that had the keyboard focus, for pastes.
    AccessibilityElementPtr element;
    std::optional<quint64> window;
    // Where the text stood in the element's value right after a write that could be read back
    // (UTF-16 units), and what the field showed there: the text as the field made it.
    std::optional<TextRange> range;
    QString shown;
};

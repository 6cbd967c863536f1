#pragma once

#include "Platform/AccessibilityElement.h"

#include <QtGlobal>

#include <optional>

// What one insertion of text did in the focused application.
struct InsertionResult {
    // Whether the text went in: a write changed the element, or the paste keys were posted.
    bool landed = false;
    // The user-perceived characters in front of the caret that the insertion put there, as many as
    // Delete presses take them away again. A field that formats or cuts the text counts what it
    // shows; a paste cannot be read back and counts the text as given.
    qsizetype characters = 0;
    bool pasted = false;
    // Where it went: the element written to or, for a paste, the element that had the focus; null
    // when none was known. The top-level window that had the keyboard focus, for pastes.
    AccessibilityElementPtr element;
    std::optional<quint64> window;
};

#pragma once

#include "Platform/TextRange.h"
#include "Platform/WriteResult.h"

#include <QString>

#include <memory>
#include <optional>

// One user-interface element of another application, reached through the desktop's accessibility
// interface. Reads answer nullopt when the attribute is not available (the element lacks it, the
// application did not answer, or the process is not trusted). Text writes answer whether the
// element took the text, refused it, or gave no answer at all; a field may format or cut text on
// its way in, so callers that need to know what landed read the value back. Ranges count UTF-16
// code units of the element's string value.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement();

    // "AXRole": one of the role names in Platform/Linux/AtspiRoleNames.cpp ("AXTextField", ...).
    virtual std::optional<QString> role() const = 0;
    // "AXValue" as a string; nullopt for elements whose value is no text (a checkbox).
    virtual std::optional<QString> value() const = 0;
    // "AXSelectedTextRange": the selection, or the caret as an empty range.
    virtual std::optional<TextRange> selectedTextRange() const = 0;

    virtual WriteResult setValue(const QString& value) = 0;
    virtual bool setSelectedTextRange(TextRange range) = 0;
    // "AXSelectedText": replaces the selection, or inserts at the caret.
    virtual WriteResult setSelectedText(const QString& text) = 0;

    // Whether both handles denote the same element of the same application.
    virtual bool isSameElement(const AccessibilityElement& other) const = 0;

    // Whether the element reports itself editable (it takes typed text), whatever its role.
    virtual bool hasEditableState() const = 0;
    // Whether the element is a terminal: its text is a screen that programs write, not a value
    // that can be edited, and it takes pasted text only through its own paste keys.
    virtual bool isTerminal() const = 0;
};

using AccessibilityElementPtr = std::shared_ptr<AccessibilityElement>;

#pragma once

#include "Platform/AccessibilityElement.h"

#include <QStringList>

#include <functional>

// A text element for tests: a value with a selection, each attribute removable and each write
// refusable. Writes that succeed change the element as a real text field would.
class FakeAccessibilityElement : public AccessibilityElement {
public:
    std::optional<QString> role() const override { return roleName; }
    std::optional<QString> value() const override { return text; }
    std::optional<TextRange> selectedTextRange() const override { return selection; }

    bool setValue(const QString& newValue) override;
    bool setSelectedTextRange(TextRange range) override;
    bool setSelectedText(const QString& newText) override;

    bool isSameElement(const AccessibilityElement& other) const override { return &other == this; }
    bool hasEditableState() const override { return editable; }
    bool isTerminal() const override { return terminal; }

    std::optional<QString> roleName = QStringLiteral("AXTextField");
    std::optional<QString> text;
    std::optional<TextRange> selection;
    bool acceptsValue = true;
    bool acceptsSelectedTextRange = true;
    bool acceptsSelectedText = true;
    // A field that formats what it is given (an input mask, an all-capitals field) stores the
    // formatted value, and one with a maximum length keeps only that many units. A write that does
    // not store the value as given answers false, although the field may have changed.
    std::function<QString(const QString&)> reformat;
    std::optional<qsizetype> maximumLength;

    bool editable = false;
    bool terminal = false;

    // Every write in order, as "value:<v>", "range:<location>,<length>" or "selectedText:<t>".
    QStringList writes;
};

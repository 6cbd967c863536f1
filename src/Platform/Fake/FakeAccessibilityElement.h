#pragma once

#include "Platform/AccessibilityElement.h"

#include <QStringList>

#include <functional>

// A text element for tests: a value with a selection, each attribute removable and each write
// refusable. Writes that succeed change the element as a real text field would.
class FakeAccessibilityElement : public AccessibilityElement {
public:
    std::optional<QString> role() const override { return roleName; }
    std::optional<QString> value() const override { return busy ? std::nullopt : text; }
    std::optional<TextRange> selectedTextRange() const override { return busy ? std::nullopt : selection; }

    WriteResult setValue(const QString& newValue) override;
    bool setSelectedTextRange(TextRange range) override;
    WriteResult setSelectedText(const QString& newText) override;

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
    // not store the value as given answers refused, although the field may have changed.
    std::function<QString(const QString&)> reformat;
    std::optional<qsizetype> maximumLength;

    // An application too busy to answer: with answersWrites off, a text write is carried out as
    // usual but answers unanswered and leaves the application busy. While busy, the value and
    // the selection cannot be read.
    bool answersWrites = true;
    bool busy = false;

    bool editable = false;
    bool terminal = false;

    // Every write in order, as "value:<v>", "range:<location>,<length>" or "selectedText:<t>".
    QStringList writes;
};

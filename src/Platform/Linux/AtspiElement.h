#pragma once

#include "Platform/AccessibilityElement.h"

typedef struct _AtspiAccessible AtspiAccessible;

// An element of another application on the AT-SPI 2 bus. Values come from its Text interface and
// writes go through its EditableText interface. AT-SPI offsets count code points in GTK and UTF-16
// units in Qt; both are converted to and from the UTF-16 ranges of the interface above, and text
// is inserted with the length each toolkit expects (bytes in GTK, UTF-16 units in Qt).
class AtspiElement : public AccessibilityElement {
public:
    // Takes a reference of its own.
    explicit AtspiElement(AtspiAccessible* accessible);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    std::optional<QString> role() const override;
    std::optional<QString> value() const override;
    std::optional<TextRange> selectedTextRange() const override;

    WriteResult setValue(const QString& value) override;
    bool setSelectedTextRange(TextRange range) override;
    WriteResult setSelectedText(const QString& text) override;

    bool isSameElement(const AccessibilityElement& other) const override;
    bool hasEditableState() const override;
    bool isTerminal() const override;

private:
    bool isQt() const;
    bool isEditable() const;
    // Whether the element's offsets count UTF-16 units for this value of it.
    bool countsUtf16(const QString& value) const;
    int toElementOffset(const QString& value, qint64 utf16) const;
    qint64 fromElementOffset(const QString& value, int offset) const;
    // Replaces the UTF-16 units start ..< end of the current value with the text.
    WriteResult replace(const QString& current, qint64 start, qint64 end, const QString& text);

    AtspiAccessible* m_accessible;
    mutable std::optional<bool> m_isQt;
};

#include "FakeAccessibilityElement.h"

bool FakeAccessibilityElement::setValue(const QString& newValue)
{
    writes << QStringLiteral("value:") + newValue;
    if (!acceptsValue)
        return false;
    text = newValue;
    return true;
}

bool FakeAccessibilityElement::setSelectedTextRange(TextRange range)
{
    writes << QStringLiteral("range:%1,%2").arg(range.location).arg(range.length);
    if (!acceptsSelectedTextRange)
        return false;
    selection = range;
    return true;
}

bool FakeAccessibilityElement::setSelectedText(const QString& newText)
{
    writes << QStringLiteral("selectedText:") + newText;
    if (!acceptsSelectedText)
        return false;
    if (text && selection) {
        const qint64 start = std::clamp<qint64>(selection->location, 0, text->size());
        const qint64 end = std::clamp<qint64>(start + selection->length, start, text->size());
        text = text->left(start) + newText + text->mid(end);
        selection = TextRange{start + newText.size(), 0};
    }
    return true;
}

#include "FakeAccessibilityElement.h"

namespace {
QString stored(const FakeAccessibilityElement& element, const QString& value)
{
    QString result = element.reformat ? element.reformat(value) : value;
    if (element.maximumLength)
        result.truncate(*element.maximumLength);
    return result;
}

WriteResult answer(FakeAccessibilityElement& element, bool storedAsGiven)
{
    if (!element.answersWrites) {
        element.busy = true;
        return WriteResult::unanswered;
    }
    return storedAsGiven ? WriteResult::taken : WriteResult::refused;
}
} // namespace

WriteResult FakeAccessibilityElement::setValue(const QString& newValue)
{
    writes << QStringLiteral("value:") + newValue;
    if (!acceptsValue)
        return answer(*this, false);
    text = stored(*this, newValue);
    return answer(*this, text == newValue);
}

bool FakeAccessibilityElement::setSelectedTextRange(TextRange range)
{
    writes << QStringLiteral("range:%1,%2").arg(range.location).arg(range.length);
    if (!acceptsSelectedTextRange)
        return false;
    selection = range;
    return true;
}

WriteResult FakeAccessibilityElement::setSelectedText(const QString& newText)
{
    writes << QStringLiteral("selectedText:") + newText;
    if (!acceptsSelectedText)
        return answer(*this, false);
    if (text && selection) {
        const qint64 start = std::clamp<qint64>(selection->location, 0, text->size());
        const qint64 end = std::clamp<qint64>(start + selection->length, start, text->size());
        const QString asked = text->left(start) + newText + text->mid(end);
        text = stored(*this, asked);
        selection = TextRange{std::min(start + newText.size(), text->size()), 0};
        return answer(*this, text == asked);
    }
    return answer(*this, true);
}

#include "AtspiElement.h"

#include "AtspiRoleNames.h"
#include "TextOffsets.h"

#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#pragma pop_macro("signals")

namespace {
// Collects the error of one AT-SPI call and frees it.
class CallError {
public:
    ~CallError() { clear(); }
    GError** out()
    {
        clear();
        return &m_error;
    }
    bool failed() const { return m_error != nullptr; }

private:
    void clear()
    {
        if (m_error)
            g_error_free(m_error);
        m_error = nullptr;
    }
    GError* m_error = nullptr;
};

// Owns one GObject reference.
template<typename T>
class Ref {
public:
    explicit Ref(T* object) : m_object(object) {}
    ~Ref()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
};

std::optional<QString> readText(AtspiAccessible* accessible)
{
    Ref<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text)
        return std::nullopt;
    CallError error;
    gchar* utf8 = atspi_text_get_text(text.get(), 0, -1, error.out());
    if (error.failed() || !utf8) {
        g_free(utf8);
        return std::nullopt;
    }
    QString value = QString::fromUtf8(utf8);
    g_free(utf8);
    return value;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

// The length of the common start of a and b, not ending inside a surrogate pair.
qint64 commonPrefix(const QString& a, const QString& b)
{
    const qint64 limit = std::min(a.size(), b.size());
    qint64 n = 0;
    while (n < limit && a.at(n) == b.at(n))
        ++n;
    if (n > 0 && a.at(n - 1).isHighSurrogate())
        --n;
    return n;
}

// The length of the common end of a and b behind prefix units, not starting inside a pair.
qint64 commonSuffix(const QString& a, const QString& b, qint64 prefix)
{
    const qint64 limit = std::min(a.size(), b.size()) - prefix;
    qint64 n = 0;
    while (n < limit && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    if (n > 0 && a.at(a.size() - n).isLowSurrogate())
        --n;
    return n;
}
} // namespace

AtspiElement::AtspiElement(AtspiAccessible* accessible)
    : m_accessible(static_cast<AtspiAccessible*>(g_object_ref(accessible)))
{
}

AtspiElement::~AtspiElement()
{
    g_object_unref(m_accessible);
}

std::optional<QString> AtspiElement::role() const
{
    CallError error;
    const AtspiRole role = atspi_accessible_get_role(m_accessible, error.out());
    if (error.failed())
        return std::nullopt;
    gchar* name = atspi_role_get_name(role);
    const QString atspiName = QString::fromUtf8(name);
    g_free(name);
    return roleNameForAtspiRole(atspiName, hasState(m_accessible, ATSPI_STATE_MULTI_LINE));
}

std::optional<QString> AtspiElement::value() const
{
    return readText(m_accessible);
}

std::optional<TextRange> AtspiElement::selectedTextRange() const
{
    const std::optional<QString> value = readText(m_accessible);
    Ref<AtspiText> text(atspi_accessible_get_text_iface(m_accessible));
    if (!value || !text)
        return std::nullopt;
    CallError error;
    const int selections = atspi_text_get_n_selections(text.get(), error.out());
    if (!error.failed() && selections > 0) {
        AtspiRange* range = atspi_text_get_selection(text.get(), 0, error.out());
        if (!error.failed() && range) {
            const qint64 start = fromElementOffset(*value, std::min(range->start_offset, range->end_offset));
            const qint64 end = fromElementOffset(*value, std::max(range->start_offset, range->end_offset));
            g_free(range);
            if (end > start)
                return TextRange{start, end - start};
        }
    }
    const int caret = atspi_text_get_caret_offset(text.get(), error.out());
    if (error.failed() || caret < 0)
        return std::nullopt;
    return TextRange{fromElementOffset(*value, caret), 0};
}

WriteResult AtspiElement::setValue(const QString& newValue)
{
    const std::optional<QString> current = readText(m_accessible);
    if (!current || !isEditable())
        return WriteResult::refused;
    // Only the changed middle is rewritten, which keeps the rest of the field (its formatting,
    // its undo history) as it was. A field that formats or cuts what it is given keeps its own
    // version: the write took when the field changed, whatever it made of the text.
    const qint64 prefix = commonPrefix(*current, newValue);
    const qint64 suffix = commonSuffix(*current, newValue, prefix);
    const WriteResult edited =
        replace(*current, prefix, current->size() - suffix, newValue.mid(prefix, newValue.size() - suffix - prefix));
    const std::optional<QString> after = readText(m_accessible);
    if (!after)
        return edited;
    return after == newValue || after != current ? WriteResult::taken : WriteResult::refused;
}

bool AtspiElement::setSelectedTextRange(TextRange range)
{
    const std::optional<QString> value = readText(m_accessible);
    Ref<AtspiText> text(atspi_accessible_get_text_iface(m_accessible));
    if (!value || !text)
        return false;
    const int start = toElementOffset(*value, range.location);
    const int end = toElementOffset(*value, range.location + std::max<qint64>(range.length, 0));
    CallError error;
    if (start == end)
        return atspi_text_set_caret_offset(text.get(), start, error.out()) && !error.failed();
    const int selections = atspi_text_get_n_selections(text.get(), error.out());
    if (selections > 0)
        return atspi_text_set_selection(text.get(), 0, start, end, error.out()) && !error.failed();
    return atspi_text_add_selection(text.get(), start, end, error.out()) && !error.failed();
}

WriteResult AtspiElement::setSelectedText(const QString& text)
{
    const std::optional<QString> current = readText(m_accessible);
    const std::optional<TextRange> range = selectedTextRange();
    if (!current || !range || !isEditable())
        return WriteResult::refused;
    const qint64 start = std::clamp<qint64>(range->location, 0, current->size());
    const qint64 end = std::clamp<qint64>(start + range->length, start, current->size());
    const WriteResult edited = replace(*current, start, end, text);
    const std::optional<QString> after = readText(m_accessible);
    // Without the value the edit call's own answer is all there is.
    if (!after)
        return edited;
    if (after == current)
        return WriteResult::refused;
    // The caret goes after what the field made of the text.
    const qint64 landed = std::clamp<qint64>(after->size() - (current->size() - (end - start)), 0, after->size() - start);
    setSelectedTextRange({start + landed, 0});
    return WriteResult::taken;
}

bool AtspiElement::isSameElement(const AccessibilityElement& other) const
{
    const auto* element = dynamic_cast<const AtspiElement*>(&other);
    if (!element)
        return false;
    const AtspiObject* mine = ATSPI_OBJECT(m_accessible);
    const AtspiObject* theirs = ATSPI_OBJECT(element->m_accessible);
    if (mine == theirs)
        return true;
    return mine->app && theirs->app && g_strcmp0(mine->app->bus_name, theirs->app->bus_name) == 0
        && g_strcmp0(mine->path, theirs->path) == 0;
}

bool AtspiElement::hasEditableState() const
{
    return hasState(m_accessible, ATSPI_STATE_EDITABLE);
}

bool AtspiElement::isTerminal() const
{
    CallError error;
    return atspi_accessible_get_role(m_accessible, error.out()) == ATSPI_ROLE_TERMINAL && !error.failed();
}

bool AtspiElement::isQt() const
{
    if (!m_isQt) {
        // Only the application's root object names its toolkit.
        CallError error;
        Ref<AtspiAccessible> application(atspi_accessible_get_application(m_accessible, error.out()));
        gchar* toolkit = application ? atspi_accessible_get_toolkit_name(application.get(), error.out()) : nullptr;
        m_isQt = toolkit && g_ascii_strncasecmp(toolkit, "qt", 2) == 0;
        g_free(toolkit);
    }
    return *m_isQt;
}

bool AtspiElement::isEditable() const
{
    Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(m_accessible));
    return editable && hasState(m_accessible, ATSPI_STATE_EDITABLE);
}

bool AtspiElement::countsUtf16(const QString& value) const
{
    const qint64 codePoints = TextOffsets::utf16ToCodePoints(value, value.size());
    if (codePoints != value.size()) {
        // The character count tells the unit apart whenever the value holds a surrogate pair.
        Ref<AtspiText> text(atspi_accessible_get_text_iface(m_accessible));
        CallError error;
        const int count = text ? atspi_text_get_character_count(text.get(), error.out()) : -1;
        if (!error.failed() && count == value.size())
            return true;
        if (!error.failed() && count == codePoints)
            return false;
    }
    return isQt();
}

int AtspiElement::toElementOffset(const QString& value, qint64 utf16) const
{
    const qint64 clamped = std::clamp<qint64>(utf16, 0, value.size());
    return int(countsUtf16(value) ? clamped : TextOffsets::utf16ToCodePoints(value, clamped));
}

qint64 AtspiElement::fromElementOffset(const QString& value, int offset) const
{
    if (countsUtf16(value))
        return std::clamp<qint64>(offset, 0, value.size());
    return TextOffsets::codePointsToUtf16(value, offset);
}

WriteResult AtspiElement::replace(const QString& current, qint64 start, qint64 end, const QString& text)
{
    Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(m_accessible));
    if (!editable)
        return WriteResult::refused;
    // A call that fails reached no answer from the application (AT-SPI reports every failure of
    // the bus, a timeout among them, as an error): what it asked for may still be carried out.
    // An answer of false is the application's own refusal.
    const int from = toElementOffset(current, start);
    CallError error;
    if (end > start) {
        const bool deleted =
            atspi_editable_text_delete_text(editable.get(), from, toElementOffset(current, end), error.out());
        if (error.failed())
            return WriteResult::unanswered;
        if (!deleted)
            return WriteResult::refused;
    }
    if (text.isEmpty())
        return WriteResult::taken;
    const QByteArray utf8 = text.toUtf8();
    const int length = int(isQt() ? text.size() : utf8.size());
    const bool inserted = atspi_editable_text_insert_text(editable.get(), from, utf8.constData(), length, error.out());
    if (error.failed())
        return WriteResult::unanswered;
    return inserted ? WriteResult::taken : WriteResult::refused;
}

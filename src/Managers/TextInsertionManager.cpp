#include "TextInsertionManager.h"

#include "Managers/PasteKeysByWindowClass.h"
#include "Platform/Platform.h"
#include "Support/Characters.h"

#include <QThread>

#include <algorithm>

TextInsertionManager::TextInsertionManager(QObject* parent)
    : TextInsertionManager(createAccessibility(), createKeySynthesizer(), createPasteboard(), parent)
{
}

TextInsertionManager::TextInsertionManager(std::unique_ptr<Accessibility> accessibility,
    std::unique_ptr<KeySynthesizer> keys, std::unique_ptr<Pasteboard> pasteboard, QObject* parent)
    : QObject(parent)
    , m_accessibility(std::move(accessibility))
    , m_keys(std::move(keys))
    , m_pasteboard(std::move(pasteboard))
{
    m_restoreTimer.setSingleShot(true);
    connect(&m_restoreTimer, &QTimer::timeout, this, &TextInsertionManager::restoreWhenRead);
}

TextInsertionManager::~TextInsertionManager()
{
    // Leaving with a restore pending would leave the dictated text on the user's clipboard.
    if (m_restoreTimer.isActive())
        restorePasteboard();
}

bool TextInsertionManager::insertText(const QString& text)
{
    return insert(text).landed;
}

InsertionResult TextInsertionManager::insert(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (m_lastInsertedText != text) {
        m_lastInsertedText = text;
        emit lastInsertedTextChanged();
    }
    InsertionResult result = insertViaAccessibility(text);
    if (result.landed)
        return result;
    result.window = m_accessibility->focusedWindow();
    result.landed = result.pasted = insertViaClipboard(text);
    result.characters = result.landed ? characterCount(text) : 0;
    return result;
}

void TextInsertionManager::deleteBackwards(int count)
{
    if (count < 1)
        return;
    m_keys->prepareToType();
    for (int i = 0; i < count; ++i) {
        m_keys->postKeyStroke(KeySynthesizer::keyDelete, 0);
        QThread::msleep(deleteKeyPauseMs);
    }
}

bool TextInsertionManager::removeInsertedText(const QList<InsertionResult>& insertions)
{
    return replaceInsertedText(insertions, QString());
}

bool TextInsertionManager::replaceInsertedText(const QList<InsertionResult>& insertions, const QString& text)
{
    if (insertions.isEmpty() || !m_accessibility->isProcessTrusted())
        return false;
    const AccessibilityElementPtr element = m_accessibility->focusedElement();
    if (!element)
        return false;
    for (const InsertionResult& insertion : insertions) {
        if (!insertion.landed || insertion.uncertain || !insertion.range || !insertion.element
            || !insertion.element->isSameElement(*element))
            return false;
    }

    // Where each piece stands now: a later piece written in front of an earlier one moved it on.
    // One written into the middle of an earlier piece splits it, which is not followed.
    QList<TextRange> pieces;
    for (const InsertionResult& insertion : insertions) {
        const TextRange added = *insertion.range;
        for (TextRange& earlier : pieces) {
            if (added.location > earlier.location && added.location < earlier.location + earlier.length)
                return false;
            if (added.location <= earlier.location)
                earlier.location += added.length;
        }
        pieces.append(added);
    }

    const std::optional<QString> value = element->value();
    const std::optional<TextRange> selection = element->selectedTextRange();
    if (!value)
        return false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const TextRange& piece = pieces.at(i);
        if (piece.location < 0 || piece.location + piece.length > value->size()
            || value->mid(piece.location, piece.length) != insertions.at(i).shown)
            return false;
    }

    // The pieces from the last in the value to the first, so that each write leaves the places of
    // the ones still to come as they are; each write changes nothing but its own piece.
    std::sort(pieces.begin(), pieces.end(),
        [](const TextRange& a, const TextRange& b) { return a.location > b.location; });
    // An offset in the value as it will be without the pieces; one inside a piece goes to its start.
    const auto withoutPieces = [&](qint64 offset) {
        qint64 moved = offset;
        for (const TextRange& piece : pieces) {
            if (offset >= piece.location + piece.length)
                moved -= piece.length;
            else if (offset > piece.location)
                moved -= offset - piece.location;
        }
        return moved;
    };
    const auto write = [&](const QString& changed) {
        return element->setValue(changed) == WriteResult::taken && element->value() == changed;
    };
    QString current = *value;
    for (const TextRange& piece : pieces) {
        const QString without = current.left(piece.location) + current.mid(piece.location + piece.length);
        if (!write(without))
            return false;
        current = without;
    }
    // The replacement goes where the first piece stood; an offset past that place moves on with it.
    const qint64 place = pieces.last().location;
    const auto moved = [&](qint64 offset) { return withoutPieces(offset) + (offset > place ? text.size() : 0); };
    if (!text.isEmpty() && !write(current.left(place) + text + current.mid(place)))
        return false;
    const qint64 caret = selection ? moved(selection->location) : place + text.size();
    const qint64 caretEnd = selection ? moved(selection->location + std::max<qint64>(selection->length, 0)) : caret;
    element->setSelectedTextRange(TextRange{caret, caretEnd - caret});
    return true;
}

bool TextInsertionManager::isPasteUnread() const
{
    return m_restoreTimer.isActive() && m_pasteboard->isUnread();
}

bool TextInsertionManager::hasAccessibilityPermission() const
{
    return m_accessibility->isProcessTrusted();
}

bool TextInsertionManager::hasFocus(const AccessibilityElementPtr& element) const
{
    if (!element || !m_accessibility->isProcessTrusted())
        return false;
    const AccessibilityElementPtr focused = m_accessibility->focusedElement();
    return focused && focused->isSameElement(*element);
}

InsertionResult TextInsertionManager::insertViaAccessibility(const QString& text)
{
    InsertionResult result;
    if (!hasAccessibilityPermission()) {
        setLastInsertionTarget(nullptr);
        return result;
    }
    AccessibilityElementPtr element = m_accessibility->focusedElement();
    setLastInsertionTarget(element);
    if (!element)
        return result;
    result.element = element;
    // A terminal's text is its screen, which its programs keep rewriting: what a write did there
    // cannot be told, and a refused write may look as if it landed. Terminals are pasted into.
    // So are Emacs frames, whose focused panel has no text to write to.
    if (element->isTerminal() || isEmacsWindowClass(m_accessibility->frontmostWindowClass()))
        return result;

    const std::optional<QString> value = element->value();
    const std::optional<TextRange> range = element->selectedTextRange();
    // A write that the element did not answer may still be carried out: it counts as landed,
    // without anything that the final deletion could take away, and no other way is tried.
    const auto takeAtItsWord = [&](WriteResult written) {
        result.landed = written != WriteResult::refused;
        result.uncertain = written == WriteResult::unanswered;
        result.characters = written == WriteResult::taken ? characterCount(text) : 0;
        return result.landed;
    };
    if (!value || !range) {
        // Nothing to read back: the element is taken at its word.
        takeAtItsWord(element->setSelectedText(text));
        return result;
    }
    const qint64 start = std::clamp<qint64>(range->location, 0, value->size());
    const qint64 end = std::clamp<qint64>(start + std::max<qint64>(range->length, 0), start, value->size());

    // Tells from the element's value after a write whether anything landed, and what.
    const auto readBack = [&](WriteResult written) {
        const std::optional<QString> after = element->value();
        if (!after)
            return takeAtItsWord(written);
        if (*after == *value && written != WriteResult::taken)
            return false;
        // A field that formats or cuts what it is given shows its own version of the text between
        // the untouched start and the untouched end of its value.
        QString landed = text;
        if (*after != value->left(start) + text + value->mid(end)) {
            const qint64 units = after->size() - (value->size() - (end - start));
            landed = after->mid(start, std::clamp<qint64>(units, 0, after->size() - start));
        }
        result.landed = true;
        result.characters = characterCount(landed);
        result.range = TextRange{start, landed.size()};
        result.shown = landed;
        const TextRange caret{start + landed.size(), 0};
        if (element->selectedTextRange() != caret)
            element->setSelectedTextRange(caret);
        return true;
    };

    if (readBack(element->setValue(value->left(start) + text + value->mid(end))))
        return result;
    // The element is as it was: the text goes in at the caret instead.
    readBack(element->setSelectedText(text));
    return result;
}

bool TextInsertionManager::haveFocus(const QList<InsertionResult>& insertions) const
{
    if (insertions.isEmpty())
        return false;
    const bool trusted = m_accessibility->isProcessTrusted();
    const AccessibilityElementPtr focused = trusted ? m_accessibility->focusedElement() : nullptr;
    const std::optional<quint64> window = m_accessibility->focusedWindow();
    return std::all_of(insertions.begin(), insertions.end(), [&](const InsertionResult& insertion) {
        if (insertion.element)
            return focused && focused->isSameElement(*insertion.element);
        return insertion.window && insertion.window == window;
    });
}

bool TextInsertionManager::insertViaClipboard(const QString& text)
{
    // Keys that reach no window paste nothing.
    if (m_accessibility->isKeyboardFocusNowhere())
        return false;
    const AccessibilityElementPtr target = m_lastInsertionTarget;
    // Any paste keys would reach such a terminal's program as control characters.
    if (!(target && target->role()) && isTerminalWithoutPasteKeys(m_accessibility->frontmostWindowClass()))
        return false;
    const PasteKeys keys = pasteKeys(target);
    // Only the first paste of a run saves the clipboard: the later ones would save our own text.
    if (!m_restoreTimer.isActive())
        m_savedPasteboard = m_pasteboard->contents();
    m_pasteboard->setString(text);
    m_pastedChangeCount = m_pasteboard->changeCount();
    const bool posted = simulatePaste(keys);
    m_waitedForReadMs = 0;
    m_restoreTimer.start(pasteboardRestoreDelayMs);
    return posted;
}

TextInsertionManager::PasteKeys TextInsertionManager::pasteKeys(const AccessibilityElementPtr& element) const
{
    // Ctrl+V scrolls in Emacs; Shift+Insert runs yank, which inserts the clipboard.
    if (isEmacsWindowClass(m_accessibility->frontmostWindowClass()))
        return PasteKeys::shiftInsert;
    // Ctrl+V reaches a terminal's program as a key of its own (a shell takes the key after it
    // literally): terminals paste with Ctrl+Shift+V.
    return isTerminal(element) ? PasteKeys::controlShiftV : PasteKeys::controlV;
}

bool TextInsertionManager::simulatePaste(PasteKeys keys)
{
    m_keys->prepareToType();
    switch (keys) {
    case PasteKeys::controlV:
        return m_keys->postKeyStroke(KeySynthesizer::keyV, KeySynthesizer::commandFlag);
    case PasteKeys::controlShiftV:
        return m_keys->postKeyStroke(KeySynthesizer::keyV, KeySynthesizer::controlFlag | KeySynthesizer::shiftFlag);
    case PasteKeys::shiftInsert:
        return m_keys->postKeyStroke(KeySynthesizer::keyInsert, KeySynthesizer::shiftFlag);
    }
    return false;
}

bool TextInsertionManager::isTerminal(const AccessibilityElementPtr& element) const
{
    if (element && element->role())
        return element->isTerminal();
    return isTerminalWindowClass(m_accessibility->frontmostWindowClass());
}

bool TextInsertionManager::isFocusInTerminal() const
{
    const AccessibilityElementPtr element =
        m_accessibility->isProcessTrusted() ? m_accessibility->focusedElement() : nullptr;
    if (element && element->role())
        return element->isTerminal();
    const QStringList windowClass = m_accessibility->frontmostWindowClass();
    return isTerminalWindowClass(windowClass) || isTerminalWithoutPasteKeys(windowClass);
}

void TextInsertionManager::restoreWhenRead()
{
    constexpr int readPollMs = 50;
    if (m_pasteboard->isUnread() && m_waitedForReadMs < pasteboardReadWaitMs) {
        m_waitedForReadMs += readPollMs;
        m_restoreTimer.start(readPollMs);
        return;
    }
    restorePasteboard();
}

void TextInsertionManager::restorePasteboard()
{
    m_restoreTimer.stop();
    const std::optional<PasteboardContents> saved = std::exchange(m_savedPasteboard, std::nullopt);
    // An empty clipboard had nothing to restore; a changed one holds something newer than ours.
    if (saved && !saved->isEmpty() && m_pasteboard->changeCount() == m_pastedChangeCount)
        m_pasteboard->setContents(*saved);
}

void TextInsertionManager::setLastInsertionTarget(AccessibilityElementPtr element)
{
    m_lastInsertionTarget = std::move(element);
    emit lastInsertionTargetChanged();
}

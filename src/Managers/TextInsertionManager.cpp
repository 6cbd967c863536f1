#include "TextInsertionManager.h"

#include "Core/Characters.h"
#include "Platform/Platform.h"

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

    const std::optional<QString> value = element->value();
    const std::optional<TextRange> range = element->selectedTextRange();
    if (!value || !range) {
        // Nothing to read back: the element is taken at its word.
        result.landed = element->setSelectedText(text);
        result.characters = result.landed ? characterCount(text) : 0;
        return result;
    }
    const qint64 start = std::clamp<qint64>(range->location, 0, value->size());
    const qint64 end = std::clamp<qint64>(start + std::max<qint64>(range->length, 0), start, value->size());

    // Tells from the element's value after a write whether anything landed, and what.
    const auto readBack = [&](bool took) {
        const std::optional<QString> after = element->value();
        if (!after) {
            result.landed = took;
            result.characters = took ? characterCount(text) : 0;
            return result.landed;
        }
        if (*after == *value && !took)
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
    // Only the first paste of a run saves the clipboard: the later ones would save our own text.
    if (!m_restoreTimer.isActive())
        m_savedPasteboard = m_pasteboard->contents();
    m_pasteboard->setString(text);
    m_pastedChangeCount = m_pasteboard->changeCount();
    const bool posted = simulatePaste();
    m_waitedForReadMs = 0;
    m_restoreTimer.start(pasteboardRestoreDelayMs);
    return posted;
}

bool TextInsertionManager::simulatePaste()
{
    m_keys->prepareToType();
    return m_keys->postKeyStroke(KeySynthesizer::keyV, KeySynthesizer::commandFlag);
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

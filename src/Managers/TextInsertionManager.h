#pragma once

#include "Managers/InsertionResult.h"
#include "Platform/Accessibility.h"
#include "Platform/KeySynthesizer.h"
#include "Platform/Pasteboard.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// Types text into the element that has the keyboard focus in the frontmost application and erases
// characters in front of its caret. It edits the element directly through the accessibility
// interface where it can, and pastes through the clipboard where it cannot. The clipboard is
// saved whole before the first paste and put back once, half a second after the last, unless
// someone else changed it in the meantime. Where the clipboard's data is fetched from its owner,
// the restore also waits (for a few seconds at most) until the pasted text has been fetched, so
// that a busy target does not paste the user's old clipboard in place of the text. Main thread only.
class TextInsertionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastInsertedText READ lastInsertedText NOTIFY lastInsertedTextChanged)

public:
    static constexpr int pasteboardRestoreDelayMs = 500;
    // The longest the restore waits beyond its delay for the target to fetch the pasted text.
    static constexpr int pasteboardReadWaitMs = 3000;
    static constexpr int deleteKeyPauseMs = 5;

    // Uses the desktop's own accessibility interface, keyboard and clipboard.
    explicit TextInsertionManager(QObject* parent = nullptr);
    TextInsertionManager(std::unique_ptr<Accessibility> accessibility, std::unique_ptr<KeySynthesizer> keys,
        std::unique_ptr<Pasteboard> pasteboard, QObject* parent = nullptr);
    ~TextInsertionManager() override;

    // Inserts the text at the caret of the focused element, replacing its selection. Returns false
    // for empty text and when the text could neither be written nor pasted, true when it was.
    // A terminal is never written to, only pasted into, with its own paste keys (and so is an
    // Emacs frame, with Shift+Insert); like any paste, it counts as landed once the keys are
    // posted. A terminal that has no paste keys for the clipboard gets nothing.
    bool insertText(const QString& text);
    // The same, telling how much landed and where. The text goes in one way only: a write that
    // changed the element is the insertion, whatever the element made of the text; the next way
    // (the write at the caret, then the paste) is tried only while the element is unchanged.
    InsertionResult insert(const QString& text);
    // Presses the Delete key count times (nothing for count < 1); returns when all are posted.
    void deleteBackwards(int count);
    // Takes away the text that these insertions wrote into the focused element, by where each
    // piece stands in its value, and only while every piece still stands there exactly as it
    // landed. Later pieces are followed where they went (a caret the user moved puts them
    // elsewhere); text the user typed among them stays. The caret keeps its place in the user's
    // text. Returns whether all of it was taken away; nothing is changed when any piece went
    // elsewhere, was not read back, or is no longer there exactly as it landed.
    bool removeInsertedText(const QList<InsertionResult>& insertions);
    // The same, with the text put where the first piece stood, in one with the user's text around
    // it: the caret keeps its place in the user's text. UTF-16 text as for insert().
    bool replaceInsertedText(const QList<InsertionResult>& insertions, const QString& text);
    // Whether the latest paste's text is still waiting for the focused application to fetch it.
    bool isPasteUnread() const;

    bool hasAccessibilityPermission() const;

    QString lastInsertedText() const { return m_lastInsertedText; }
    // The focused element found by the latest insertion; null when it found none.
    AccessibilityElementPtr lastInsertionTarget() const { return m_lastInsertionTarget; }
    // Whether the keyboard focus is in a terminal: by the focused element's role, or by the
    // window's class where the element cannot be read. What was typed into a terminal cannot be
    // told from what its programs print, so it cannot be taken back either.
    bool isFocusInTerminal() const;
    // Whether the element still has the keyboard focus (false for null).
    bool hasFocus(const AccessibilityElementPtr& element) const;
    // Whether every one of these insertions went where the keyboard focus is now: into the
    // focused element or, for a paste into no known element, into the focused top-level window.
    // False for none, and for any insertion whose place is not known.
    bool haveFocus(const QList<InsertionResult>& insertions) const;

    Accessibility* accessibility() const { return m_accessibility.get(); }

signals:
    void lastInsertedTextChanged();
    void lastInsertionTargetChanged();

private:
    InsertionResult insertViaAccessibility(const QString& text);
    bool insertViaClipboard(const QString& text);
    // The keys that paste the clipboard into the focused window.
    enum class PasteKeys { controlV, controlShiftV, shiftInsert };
    PasteKeys pasteKeys(const AccessibilityElementPtr& element) const;
    bool simulatePaste(PasteKeys keys);
    // Whether the focused window is a terminal: by the element's role, or by the window's class
    // where the element cannot be read.
    bool isTerminal(const AccessibilityElementPtr& element) const;
    void restoreWhenRead();
    void restorePasteboard();
    void setLastInsertionTarget(AccessibilityElementPtr element);

    std::unique_ptr<Accessibility> m_accessibility;
    std::unique_ptr<KeySynthesizer> m_keys;
    std::unique_ptr<Pasteboard> m_pasteboard;

    QString m_lastInsertedText;
    AccessibilityElementPtr m_lastInsertionTarget;

    // The clipboard as it stood before the first of a run of pastes, and its change count right
    // after our latest paste; the restore puts it back only if nothing changed since.
    QTimer m_restoreTimer;
    std::optional<PasteboardContents> m_savedPasteboard;
    quint64 m_pastedChangeCount = 0;
    int m_waitedForReadMs = 0;
};

#pragma once

#include "Platform/KeyEventMonitor.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class HotkeyManager;

// What the hotkey fields share: a click starts listening for the next key combination pressed
// in this application, the held modifiers show while the user builds it, and the first key that
// the filter accepts becomes the global hotkey. While it listens the global hotkey is paused and
// the keyboard events are swallowed. A field that leaves the screen while it listens (hidden,
// its window closed, or destroyed) stops as if clicked, leaving the hotkey unchanged.
//
// An invisible item: place it inside the field, whose look binds to its properties.
class HotkeyCapture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KeyFilter keyFilter READ keyFilter WRITE setKeyFilter NOTIFY keyFilterChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QString tempDisplayString READ tempDisplayString NOTIFY tempDisplayStringChanged)
    Q_PROPERTY(QString displayString READ displayString NOTIFY displayStringChanged)
    Q_PROPERTY(bool isOnScreen READ isOnScreen NOTIFY isOnScreenChanged)

public:
    // Which key presses are skipped (neither saved nor ending the capture). The modifier keys
    // are the macOS key codes 54 to 62 (command, shift, caps lock, option, control and their
    // right-hand twins).
    enum KeyFilter {
        // A modifier key while at least one of command, control, option or shift is held; with
        // none held every key is saved. The settings field.
        SkipModifierKeysWhileModifierHeld,
        // A modifier key, held modifiers or not. The onboarding field.
        SkipModifierKeys,
    };
    Q_ENUM(KeyFilter)

    explicit HotkeyCapture(QQuickItem* parent = nullptr);
    ~HotkeyCapture() override;

    KeyFilter keyFilter() const { return m_keyFilter; }
    void setKeyFilter(KeyFilter filter);

    bool isRecording() const { return m_isRecording; }
    // The symbols of the modifiers held at the moment, while listening; empty when none is held.
    QString tempDisplayString() const { return m_tempDisplayString; }
    // The hotkey as the hotkey service holds it, what the idle field shows.
    QString displayString() const { return m_displayString; }
    bool isOnScreen() const { return m_isOnScreen; }

    // The field's click: stops when listening, starts otherwise.
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void updateDisplay();

    // Whether the filter skips a key-down of this key code with these modifier flags.
    static bool skips(KeyFilter filter, quint16 keyCode, quint32 modifierFlags);

signals:
    void keyFilterChanged();
    void isRecordingChanged();
    void tempDisplayStringChanged();
    void displayStringChanged();
    void isOnScreenChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool handleMonitorEvent(const KeyboardEvent& event);
    void setRecording(bool recording);
    void setTempDisplayString(const QString& text);
    void updateOnScreen();
    void endMonitoring();

    KeyFilter m_keyFilter = SkipModifierKeysWhileModifierHeld;
    bool m_isRecording = false;
    // The installed monitor and the monitor service it belongs to.
    std::optional<KeyEventMonitor::Token> m_monitor;
    KeyEventMonitor* m_monitorService = nullptr;
    QString m_tempDisplayString;
    QString m_displayString;
    QPointer<HotkeyManager> m_hotkeys;
    bool m_isOnScreen = false;
    QMetaObject::Connection m_windowVisibility;
};

#pragma once

#include "Platform/KeyEventMonitor.h"

#include <QObject>

#include <optional>

class QKeyEvent;

// The application's key events, taken from Qt's event stream while a monitor is installed: an
// event filter on the application sees each key event as it reaches one of our windows, before
// the window hands it to its focus item. A key press is a key-down, a modifier key going down
// or up a change of the held modifiers; other key releases pass untouched. The key is read from
// the X keycode (QKeyEvent::nativeScanCode), so the stored form names the physical key
// whatever the keyboard layout.
class QtKeyEventMonitor : public QObject, public KeyEventMonitor {
    Q_OBJECT
public:
    explicit QtKeyEventMonitor(QObject* parent = nullptr);
    ~QtKeyEventMonitor() override;

    // The event in the stored form's terms; none for a key that the stored form cannot name and
    // for key releases of other keys than modifiers.
    std::optional<KeyboardEvent> translate(const QKeyEvent& event) const;

    // The modifier flags of Qt's modifiers.
    static quint32 modifierFlags(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void monitoringChanged(bool active) override;

private:
    std::optional<quint32> keyCode(const QKeyEvent& event) const;

    bool m_evdevKeycodes = true;
};

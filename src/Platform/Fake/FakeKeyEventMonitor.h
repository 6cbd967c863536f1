#pragma once

#include "Platform/KeyEventMonitor.h"

#include <QObject>

// A key-event monitor for tests: the test plays the keyboard, and may make installation fail.
// Usable from QML as well.
class FakeKeyEventMonitor : public QObject, public KeyEventMonitor {
    Q_OBJECT
    Q_PROPERTY(int monitorCount READ monitorCount NOTIFY monitorCountChanged)
    Q_PROPERTY(bool refusesMonitors MEMBER m_refusesMonitors NOTIFY refusesMonitorsChanged)

public:
    using QObject::QObject;

    std::optional<Token> addLocalMonitor(quint64 mask, Handler handler) override;
    void removeMonitor(Token token) override;

    // Plays one event; true when the monitors passed it on to the window.
    Q_INVOKABLE bool keyDown(uint keyCode, uint modifierFlags = 0);
    Q_INVOKABLE bool flagsChanged(uint modifierFlags, uint keyCode = 0);
    bool send(const KeyboardEvent& event) { return dispatch(event); }

    // The masks of the installed monitors, in order of installation.
    const QList<quint64>& masks() const { return m_masks; }

signals:
    void monitorCountChanged();
    void refusesMonitorsChanged();

private:
    bool m_refusesMonitors = false;
    QList<Token> m_tokens;
    QList<quint64> m_masks;
};

#pragma once

#include "Platform/KeyboardEvent.h"

#include <QList>

#include <functional>
#include <optional>

// Watches the key events delivered to this application's own windows, before the windows get
// them: a monitor's handler sees each event of the kinds its mask admits and may swallow it.
// Events meant for other applications are never seen. Main thread only.
//
// This class keeps the monitors and runs their handlers; a backend feeds it the desktop's
// events through dispatch() and learns through monitoringChanged() when to start and stop
// listening.
class KeyEventMonitor {
public:
    using Token = quint64;
    // Returns true to pass the event on, false to swallow it.
    using Handler = std::function<bool(const KeyboardEvent&)>;

    static constexpr quint64 keyDownMask = quint64(1) << KeyboardEvent::keyDown;            // 0x400
    static constexpr quint64 flagsChangedMask = quint64(1) << KeyboardEvent::flagsChanged;  // 0x1000

    // The process-wide monitor, created on first use for the running desktop.
    static KeyEventMonitor& shared();
    // Installs the instance that shared() returns (tests install a fake); not owned.
    static void setShared(KeyEventMonitor* monitor);

    virtual ~KeyEventMonitor() = default;

    // Installs a handler for the events whose type bit is set in mask; the token removes it
    // again. None when the monitor cannot be installed.
    virtual std::optional<Token> addLocalMonitor(quint64 mask, Handler handler);
    virtual void removeMonitor(Token token);

    int monitorCount() const { return int(m_monitors.size()); }

protected:
    // Offers the event to the handlers in the order of their installation until one swallows
    // it. True when the event passes on to the window.
    bool dispatch(const KeyboardEvent& event);
    // The first monitor was added (true) or the last one removed (false).
    virtual void monitoringChanged(bool active) { Q_UNUSED(active) }

private:
    struct Monitor {
        Token token;
        quint64 mask;
        Handler handler;
    };

    QList<Monitor> m_monitors;
    Token m_nextToken = 1;
};

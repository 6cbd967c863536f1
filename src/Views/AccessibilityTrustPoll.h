#pragma once

#include <QObject>
#include <QTimer>

class Accessibility;
class AppState;
class QWindow;

// Checks once a second whether the process has become trusted for accessibility. The first check
// that finds it trusted sets the state's flag and ends the poll, which then deletes itself; until
// then it runs as long as the state lives (its parent) and, when it is given the window that
// asked, while that window is on screen. Main thread only.
class AccessibilityTrustPoll : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 1000;

    // Starts at once; owned by appState. The accessibility interface must outlive the poll.
    AccessibilityTrustPoll(Accessibility& accessibility, AppState& appState, QWindow* window = nullptr);

    bool isActive() const { return m_timer.isActive(); }

private:
    void check();
    void finish();

    Accessibility& m_accessibility;
    AppState& m_appState;
    QTimer m_timer;
};

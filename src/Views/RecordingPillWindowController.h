#pragma once

#include "Core/RecordingPillPresenter.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class AppState;
class QQmlEngine;
class QQuickView;
class QQuickWindow;
class WindowSystem;

// Owns the one recording pill window for the life of the process and places it just above the
// pointer at every show. The window floats above all others on every workspace and never takes
// the keyboard focus, which stays with the application that receives the dictated text.
class RecordingPillWindowController : public QObject, public RecordingPillPresenter {
    Q_OBJECT
public:
    // Uses the desktop's window system and a QML engine of its own.
    explicit RecordingPillWindowController(QObject* parent = nullptr);
    // Uses the given window system (not owned) and engine (null: one of its own).
    RecordingPillWindowController(WindowSystem& windowSystem, QQmlEngine* engine, QObject* parent = nullptr);
    ~RecordingPillWindowController() override;

    // Creates the window on the first call (later calls ignore appState), places it, shows it.
    void show(AppState& appState) override;
    // Orders the window out; false when there is no window yet (the line is logged either way).
    bool hide() override;

    // The pill window; null until the first show.
    QQuickWindow* window() const;

    static constexpr QSize windowSize{260, 48};
    // Top-left corner of a window of the given size whose bottom edge is 50 above the pointer,
    // kept 10 inside the visible frame; where the frame is too small the left and bottom margins win.
    static QPoint windowOrigin(QPoint pointer, QSize size, QRect visibleFrame);

private:
    void createWindow(AppState* appState);
    void positionWindow();

    std::unique_ptr<WindowSystem> m_ownedWindowSystem;
    WindowSystem& m_windowSystem;
    QQmlEngine* m_engine = nullptr;
    // The window and the view that renders the pill content, in one.
    std::unique_ptr<QQuickView> m_window;
};

#pragma once

#include "MenuBarIcon.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

class AppState;
class QQmlEngine;
class QQuickView;
class QQuickWindow;
class StatusItem;
class WindowSystem;

// The menu-bar extra in window style: the status icon, which follows the dictation state, and the
// panel (MenuBarView) that a click on the icon opens under it. The panel closes when it loses
// the focus, on a second click on the icon, and when it hands on a request.
class MenuBarExtra : public QObject {
    Q_OBJECT
public:
    // statusItem is taken over (parented to this); the other objects must outlive the extra.
    MenuBarExtra(AppState& appState, QQmlEngine& engine, StatusItem* statusItem, WindowSystem& windowSystem,
                 QObject* parent = nullptr);
    ~MenuBarExtra() override;

    // Puts the icon into the status area.
    void show();

    void openPanel();
    void closePanel();
    void togglePanel();
    // Opens the panel as a click on the icon would; false when there is no screen to put it on
    // or it could not be built.
    bool showPanel();
    bool isPanelOpen() const;
    // The panel window; null until it is first opened.
    QQuickWindow* panel() const;
    const MenuBarIcon& icon() const { return m_icon; }

    // Top-left corner of the panel: centred under the icon, or above it where there is no room
    // below, and at the pointer when the icon's place is unknown; kept inside the visible frame.
    static QPoint panelOrigin(std::optional<QRect> iconGeometry, QPoint pointer, QSize panelSize, QRect visibleFrame);

signals:
    // The panel's "Settings..." was clicked.
    void openSettingsRequested();
    // The panel's "Quit" asks the app to terminate.
    void terminateRequested();

private:
    void updateIcon();
    bool createPanel();

    AppState& m_appState;
    QQmlEngine& m_engine;
    StatusItem* m_statusItem;
    WindowSystem& m_windowSystem;
    MenuBarIcon m_icon;
    std::unique_ptr<QQuickView> m_panel;
    // Since the panel last closed by losing the focus: a click on the icon takes the focus first,
    // and that click must not open the panel again.
    QElapsedTimer m_sinceFocusLoss;
};

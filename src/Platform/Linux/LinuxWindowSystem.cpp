#include "LinuxWindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display* x11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Writes the hints onto the withdrawn window; the window manager reads them when the window is
// mapped. Qt merges its own states (such as "above") into _NET_WM_STATE at show time.
void setWorkspaceHints(QWindow* window)
{
    Display* display = x11Display();
    if (!display)
        return;
    const auto id = static_cast<::Window>(window->winId());

    const Atom desktopAtom = XInternAtom(display, "_NET_WM_DESKTOP", False);
    const long allDesktops = 0xFFFFFFFF;
    XChangeProperty(display, id, desktopAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);

    const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom states[] = {
        XInternAtom(display, "_NET_WM_STATE_STICKY", False),
        XInternAtom(display, "_NET_WM_STATE_ABOVE", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
    };
    XChangeProperty(display, id, stateAtom, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), std::size(states));
    XFlush(display);
}

} // namespace

QString LinuxWindowSystem::unavailableReason()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("no X11 desktop session: DISPLAY is not set");
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return QStringLiteral("cannot reach the X11 display \"%1\"").arg(QString::fromLocal8Bit(name));
    XCloseDisplay(display);
    return {};
}

QPoint LinuxWindowSystem::pointerPosition() const
{
    return QCursor::pos();
}

std::optional<QRect> LinuxWindowSystem::visibleFrame(QPoint point) const
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

void LinuxWindowSystem::makeFloating(QWindow* window)
{
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                     | Qt::NoDropShadowWindowHint);
}

void LinuxWindowSystem::orderFront(QWindow* window)
{
    // The window manager drops the workspace hints when a window is withdrawn: write them afresh.
    if (!window->isVisible())
        setWorkspaceHints(window);
    window->show();
    window->raise();
}

void LinuxWindowSystem::orderOut(QWindow* window)
{
    window->hide();
}

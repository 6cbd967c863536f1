#include "QtKeyEventMonitor.h"

#include "Platform/Linux/X11KeyMap.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {
constexpr quint32 shiftFlag = 0x20000;
constexpr quint32 controlFlag = 0x40000;
constexpr quint32 optionFlag = 0x80000;
constexpr quint32 commandFlag = 0x100000;
constexpr quint32 numericPadFlag = 0x200000;

// Whether the key is a modifier key, and the flag it holds down (0 for one without a flag).
std::optional<quint32> modifierKeyFlag(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return shiftFlag;
    case Qt::Key_Control:
        return controlFlag;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return optionFlag;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return commandFlag;
    case Qt::Key_CapsLock:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return 0;
    default:
        return std::nullopt;
    }
}
} // namespace

QtKeyEventMonitor::QtKeyEventMonitor(QObject* parent)
    : QObject(parent)
{
}

QtKeyEventMonitor::~QtKeyEventMonitor()
{
    if (monitorCount() > 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

quint32 QtKeyEventMonitor::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    quint32 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= commandFlag;
    if (modifiers & Qt::KeypadModifier)
        flags |= numericPadFlag;
    return flags;
}

std::optional<quint32> QtKeyEventMonitor::keyCode(const QKeyEvent& event) const
{
    if (m_evdevKeycodes) {
        if (event.nativeScanCode() <= 8)
            return std::nullopt;
        return X11KeyMap::keyCodeForEvdev(int(event.nativeScanCode()) - 8);
    }
    return X11KeyMap::keyCodeForKeysym(event.nativeVirtualKey());
}

std::optional<KeyboardEvent> QtKeyEventMonitor::translate(const QKeyEvent& event) const
{
    const std::optional<quint32> code = keyCode(event);
    if (!code)
        return std::nullopt;
    // A shortcut override announces the key press that follows it.
    const bool down = event.type() != QEvent::KeyRelease;
    quint32 flags = modifierFlags(event.modifiers());
    if (const std::optional<quint32> flag = modifierKeyFlag(event.key())) {
        // Qt reports the modifiers as they were before the key moved, or after it, depending on
        // the desktop; the flags say what is held once it has.
        if (down)
            flags |= *flag;
        else
            flags &= ~*flag;
        return KeyboardEvent{KeyboardEvent::flagsChanged, quint16(*code), flags};
    }
    if (!down)
        return std::nullopt;
    return KeyboardEvent{KeyboardEvent::keyDown, quint16(*code), flags};
}

bool QtKeyEventMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claim the key for the window, so that no shortcut takes it before the monitors do.
        if (translate(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A window passes each key event on to its items; the window's copy is the one to act on.
        if (!watched->isWindowType())
            return false;
        if (const std::optional<KeyboardEvent> keyboardEvent = translate(*static_cast<QKeyEvent*>(event)))
            return !dispatch(*keyboardEvent);
        return false;
    default:
        return false;
    }
}

void QtKeyEventMonitor::monitoringChanged(bool active)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (!active) {
        application->removeEventFilter(this);
        return;
    }
    auto* guiApplication = qobject_cast<QGuiApplication*>(application);
    auto* x11 = guiApplication ? guiApplication->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Platforms without a server connection of their own (offscreen) answer with no display.
    if (x11 && x11->display())
        m_evdevKeycodes = X11KeyMap::usesEvdevKeycodes(x11->display());
    application->installEventFilter(this);
}

#include "HotkeyCapture.h"

#include "Managers/HotkeyManager.h"

#include <QQuickWindow>

namespace {
// The device-independent modifier flags; the low 16 bits are device-dependent.
constexpr quint32 deviceIndependentFlags = ~quint32(0xFFFF);
// Command, control, option and shift.
constexpr quint32 heldModifierFlags = 0x100000 | 0x40000 | 0x80000 | 0x20000;
constexpr quint16 firstModifierKeyCode = 54;   // right command
constexpr quint16 lastModifierKeyCode = 62;    // right control
} // namespace

HotkeyCapture::HotkeyCapture(QQuickItem* parent)
    : QQuickItem(parent)
    , m_hotkeys(&HotkeyManager::shared())
{
    m_displayString = m_hotkeys->hotkeyDisplayString();
    // The field shows the hotkey the service holds, also when the other field changed it.
    connect(m_hotkeys, &HotkeyManager::hotkeyDisplayStringChanged, this, &HotkeyCapture::updateDisplay);
    // A parent given here put the item into its scene before itemChange() was ours.
    if (QQuickWindow* scene = window())
        m_windowVisibility = connect(scene, &QWindow::visibleChanged, this, &HotkeyCapture::updateOnScreen);
    updateOnScreen();
}

HotkeyCapture::~HotkeyCapture()
{
    if (!m_isRecording)
        return;
    endMonitoring();
    if (m_hotkeys)
        m_hotkeys->setPaused(false);
}

void HotkeyCapture::setKeyFilter(KeyFilter filter)
{
    if (m_keyFilter == filter)
        return;
    m_keyFilter = filter;
    emit keyFilterChanged();
}

bool HotkeyCapture::skips(KeyFilter filter, quint16 keyCode, quint32 modifierFlags)
{
    if (keyCode < firstModifierKeyCode || keyCode > lastModifierKeyCode)
        return false;
    if (filter == SkipModifierKeys)
        return true;
    return (modifierFlags & heldModifierFlags) != 0;
}

void HotkeyCapture::toggleRecording()
{
    if (m_isRecording)
        stopRecording();
    else
        startRecording();
}

void HotkeyCapture::startRecording()
{
    setRecording(true);
    setTempDisplayString(QString());
    if (m_hotkeys)
        m_hotkeys->setPaused(true);
    endMonitoring();
    m_monitorService = &KeyEventMonitor::shared();
    m_monitor = m_monitorService->addLocalMonitor(KeyEventMonitor::keyDownMask | KeyEventMonitor::flagsChangedMask,
        [this](const KeyboardEvent& event) { return handleMonitorEvent(event); });
}

void HotkeyCapture::stopRecording()
{
    setRecording(false);
    if (m_hotkeys)
        m_hotkeys->setPaused(false);
    endMonitoring();
}

void HotkeyCapture::updateDisplay()
{
    if (!m_hotkeys)
        return;
    const QString text = HotkeyManager::string(m_hotkeys->currentKeyCode(), m_hotkeys->currentModifiers());
    if (m_displayString == text)
        return;
    m_displayString = text;
    emit displayStringChanged();
}

bool HotkeyCapture::handleMonitorEvent(const KeyboardEvent& event)
{
    const quint32 flags = event.modifierFlags & deviceIndependentFlags;
    switch (event.type) {
    case KeyboardEvent::flagsChanged:
        setTempDisplayString(HotkeyManager::string(0, flags));
        return false;
    case KeyboardEvent::keyDown:
        if (skips(m_keyFilter, event.keyCode, flags))
            return false;
        if (m_hotkeys)
            m_hotkeys->updateHotkey(quint32(event.keyCode), HotkeyManager::nsEventToCarbonModifiers(flags));
        updateDisplay();
        // Not from inside the monitor's own handler.
        QMetaObject::invokeMethod(this, &HotkeyCapture::stopRecording, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void HotkeyCapture::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged();
}

void HotkeyCapture::setTempDisplayString(const QString& text)
{
    if (m_tempDisplayString == text)
        return;
    m_tempDisplayString = text;
    emit tempDisplayStringChanged();
}

void HotkeyCapture::endMonitoring()
{
    if (m_monitor && m_monitorService)
        m_monitorService->removeMonitor(*m_monitor);
    m_monitor.reset();
    m_monitorService = nullptr;
}

void HotkeyCapture::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        disconnect(m_windowVisibility);
        if (value.window)
            m_windowVisibility = connect(value.window, &QWindow::visibleChanged, this, &HotkeyCapture::updateOnScreen);
        updateOnScreen();
    } else if (change == ItemVisibleHasChanged) {
        updateOnScreen();
    }
}

void HotkeyCapture::updateOnScreen()
{
    const bool onScreen = isVisible() && window() && window()->isVisible();
    if (m_isOnScreen == onScreen)
        return;
    m_isOnScreen = onScreen;
    emit isOnScreenChanged();
    if (onScreen)
        updateDisplay();
    else if (m_isRecording)
        stopRecording();
}

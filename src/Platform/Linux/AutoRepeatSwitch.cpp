#include "AutoRepeatSwitch.h"

#include "LocalSocketInstanceGuard.h"
#include "XErrorTrap.h"

#include <QFile>
#include <QList>

#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {
// The switches alive in this process, for the exit.
QList<AutoRepeatSwitch*> liveSwitches;
} // namespace

AutoRepeatSwitch::AutoRepeatSwitch()
{
    liveSwitches.append(this);
}

AutoRepeatSwitch::~AutoRepeatSwitch()
{
    liveSwitches.removeOne(this);
}

void AutoRepeatSwitch::attach(Display* display)
{
    m_display = display;
    m_note = notePath();
    switchOnNotedKey();
}

void AutoRepeatSwitch::switchOff(int keycode)
{
    if (!m_display || !keycode || keycode == m_keyOff)
        return;
    switchOn();
    // Noted before it is switched off, so that no way of ending leaves it off unnoted.
    writeNote(keycode);
    switchOnEveryKeyboard(keycode, false);
    m_keyOff = keycode;
    static const bool atExit = std::atexit(switchOnAtExit) == 0;
    Q_UNUSED(atExit);
}

void AutoRepeatSwitch::switchOn()
{
    if (!m_display || !m_keyOff)
        return;
    switchOnEveryKeyboard(m_keyOff, true);
    m_keyOff = 0;
    if (!m_note.isEmpty())
        QFile::remove(m_note);
}

void AutoRepeatSwitch::switchOnAtExit()
{
    for (AutoRepeatSwitch* repeat : std::as_const(liveSwitches))
        repeat->switchOn();
}

QString AutoRepeatSwitch::notePath() const
{
    // Named like the instance lock: one per user and display.
    const QString folder = LocalSocketInstanceGuard::standardFolder();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/parlova-")
        + LocalSocketInstanceGuard::displayKey(QString::fromLocal8Bit(DisplayString(m_display)))
        + QStringLiteral(".repeat-off");
}

void AutoRepeatSwitch::writeNote(int keycode) const
{
    if (m_note.isEmpty())
        return;
    // Closed before the key is switched off: what a file still buffers in the process is lost
    // to a kill. A crash of the machine ends the server's state too, so the note needs no sync.
    QFile note(m_note);
    const QByteArray text = QByteArray::number(keycode);
    const bool written = note.open(QIODevice::WriteOnly | QIODevice::Truncate) && note.write(text) == text.size()
                         && note.flush();
    note.close();
    if (!written)
        qWarning("Parlova: cannot note the key whose auto-repeat is off in %s: %s", qPrintable(m_note),
                 qPrintable(note.errorString()));
}

void AutoRepeatSwitch::switchOnNotedKey()
{
    QFile note(m_note);
    if (m_note.isEmpty() || !note.open(QIODevice::ReadOnly))
        return;
    bool ok = false;
    const int keycode = QString::fromLatin1(note.readAll()).trimmed().toInt(&ok);
    note.close();
    if (ok && keycode > 0 && keycode < 256)
        switchOnEveryKeyboard(keycode, true);
    QFile::remove(m_note);
}

void AutoRepeatSwitch::switchOnEveryKeyboard(int keycode, bool on)
{
    QList<int> devices{XkbUseCoreKbd};
    int count = 0;
    if (XIDeviceInfo* info = XIQueryDevice(m_display, XIAllDevices, &count)) {
        for (int i = 0; i < count; ++i) {
            if (info[i].use == XISlaveKeyboard)
                devices << info[i].deviceid;
        }
        XIFreeDeviceInfo(info);
    }
    XErrorTrap trap(m_display);
    for (int device : std::as_const(devices)) {
        XkbDescPtr keyboard = XkbAllocKeyboard();
        if (!keyboard)
            continue;
        keyboard->device_spec = device;
        if (XkbGetControls(m_display, XkbPerKeyRepeatMask, keyboard) == Success && keyboard->ctrls) {
            unsigned char& bits = keyboard->ctrls->per_key_repeat[keycode / 8];
            const unsigned char bit = 1u << (keycode % 8);
            bits = on ? (bits | bit) : (bits & ~bit);
            XkbSetControls(m_display, XkbPerKeyRepeatMask, keyboard);
        }
        XkbFreeKeyboard(keyboard, XkbAllComponentsMask, True);
    }
    trap.sync();
}

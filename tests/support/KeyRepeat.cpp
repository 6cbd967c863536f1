#include "KeyRepeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <utility>

namespace {

// The names of the keyboards, the core keyboard first, on which the key does not repeat; with
// setThem its repeat is switched back on there.
QStringList visitRepeatBits(const QString& keysym, bool setThem)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {QStringLiteral("no display")};
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysym.toLatin1().constData()));

    QList<std::pair<int, QString>> keyboards{{XkbUseCoreKbd, QStringLiteral("core keyboard")}};
    int count = 0;
    if (XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count)) {
        for (int i = 0; i < count; ++i) {
            if (info[i].use == XISlaveKeyboard)
                keyboards.append({info[i].deviceid, QString::fromLocal8Bit(info[i].name)});
        }
        XIFreeDeviceInfo(info);
    }

    QStringList silent;
    for (const auto& [device, name] : std::as_const(keyboards)) {
        XkbDescPtr keyboard = XkbAllocKeyboard();
        if (!keyboard)
            continue;
        keyboard->device_spec = device;
        if (XkbGetControls(display, XkbPerKeyRepeatMask, keyboard) == Success && keyboard->ctrls) {
            unsigned char& bits = keyboard->ctrls->per_key_repeat[keycode / 8];
            const unsigned char bit = 1u << (keycode % 8);
            if (!(bits & bit)) {
                silent.append(name);
                if (setThem) {
                    bits |= bit;
                    XkbSetControls(display, XkbPerKeyRepeatMask, keyboard);
                }
            }
        }
        XkbFreeKeyboard(keyboard, XkbAllComponentsMask, True);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return silent;
}

} // namespace

QStringList keyboardsNotRepeating(const QString& keysym)
{
    return visitRepeatBits(keysym, false);
}

QStringList restoreKeyRepeat(const QString& keysym)
{
    return visitRepeatBits(keysym, true);
}

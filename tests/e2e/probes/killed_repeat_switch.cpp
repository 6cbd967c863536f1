// Switches the auto-repeat of the key with the keycode given off, as the hotkey does, and is ended
// by the kernel at its first request to the X server from then on, as a kill would end it there:
// before the key's repeat has gone off. For tst_globalhotkey, which then reads what it noted.
#include "Platform/Linux/AutoRepeatSwitch.h"
#include "SystemCallKill.h"

#include <QCoreApplication>

#include <X11/Xlib.h>

#include <sys/syscall.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const int keycode = argc == 2 ? QByteArray(argv[1]).toInt(&ok) : 0;
    Display* display = XOpenDisplay(nullptr);
    if (!ok || !display)
        return 2;
    AutoRepeatSwitch repeat;
    repeat.attach(display);
    // Every way a request can leave for the server.
    if (!killAtNextSystemCall({__NR_write, __NR_writev, __NR_sendmsg, __NR_sendto}, ConnectionNumber(display)))
        return 3;
    repeat.switchOff(keycode);
    return 4;
}

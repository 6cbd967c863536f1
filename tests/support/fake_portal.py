#!/usr/bin/env python3
"""A stand-in for the desktop portal's Settings interface, for tests.

fake_portal.py <bus address>: owns org.freedesktop.portal.Desktop on that bus and answers
Read("org.freedesktop.appearance", "color-scheme") as the portal does (the value in a variant
in a variant). Commands on standard input, one a line, each answered with "ok":
  scheme u 1 | scheme s dark | scheme none     what Read answers with (none: the error of a
                                               portal without the setting)
  emit <namespace> <key> u <value>             sends SettingChanged(namespace, key, value)
It prints "ready" once it owns the name, and "read" for each Read it answers.
"""
import sys

from gi.repository import Gio, GLib

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
XML = f"""<node><interface name="{INTERFACE}">
  <method name="Read">
    <arg type="s" name="namespace" direction="in"/>
    <arg type="s" name="key" direction="in"/>
    <arg type="v" name="value" direction="out"/>
  </method>
  <signal name="SettingChanged">
    <arg type="s" name="namespace"/><arg type="s" name="key"/><arg type="v" name="value"/>
  </signal>
</interface></node>"""

scheme = GLib.Variant("u", 0)


def say(line):
    print(line, flush=True)


def value_of(kind, text):
    return GLib.Variant(kind, int(text) if kind == "u" else text)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    namespace, key = parameters.unpack()
    say("read")
    if method != "Read" or (namespace, key) != ("org.freedesktop.appearance", "color-scheme") or scheme is None:
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
        return
    invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", scheme),)))


def on_input(channel, condition, connection, loop):
    global scheme
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if words[:1] == ["scheme"]:
        scheme = None if words[1] == "none" else value_of(words[1], words[2])
    elif words[:1] == ["emit"]:
        _, namespace, key, kind, text = words
        connection.emit_signal(None, PATH, INTERFACE, "SettingChanged",
                               GLib.Variant("(ssv)", (namespace, key, value_of(kind, text))))
        connection.flush_sync(None)
    say("ok")
    return True


def main():
    loop = GLib.MainLoop()
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    connection = Gio.DBusConnection.new_for_address_sync(sys.argv[1], flags, None, None)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    connection.register_object(PATH, node.interfaces[0], on_call, None, None)
    Gio.bus_own_name_on_connection(connection, SERVICE, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: say("ready"), lambda *_: loop.quit())
    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input, connection, loop)
    loop.run()


if __name__ == "__main__":
    main()

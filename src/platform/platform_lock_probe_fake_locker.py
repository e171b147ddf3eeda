#!/usr/bin/python3
"""A stand-in locker on a D-Bus bus for the lock-probe tests.

Plays logind's session (LockedHint through org.freedesktop.DBus.Properties.Get) or the
ScreenSaver service (GetActive). Commands arrive one per line on standard input:
locked, unlocked, fail (answer an error), hang (never answer); each is acknowledged with "ok".
"ready" is printed once the service name is owned. With --report-answers every answered probe
is also printed, as "answered locked" or "answered unlocked".
"""

import argparse
import sys

from gi.repository import Gio, GLib

SERVICES = {
    "login1": (
        "org.freedesktop.login1",
        "/org/freedesktop/login1/session/auto",
        """<node><interface name="org.freedesktop.DBus.Properties">
             <method name="Get"><arg direction="in" type="s"/><arg direction="in" type="s"/>
               <arg direction="out" type="v"/></method>
           </interface></node>""",
    ),
    "screensaver": (
        "org.freedesktop.ScreenSaver",
        "/org/freedesktop/ScreenSaver",
        """<node><interface name="org.freedesktop.ScreenSaver">
             <method name="GetActive"><arg direction="out" type="b"/></method>
           </interface></node>""",
    ),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--service", choices=SERVICES.keys(), required=True)
    parser.add_argument("--report-answers", action="store_true")
    options = parser.parse_args()
    name, path, xml = SERVICES[options.service]

    mode = {"value": "unlocked"}
    held = []  # invocations left unanswered on purpose
    loop = GLib.MainLoop()

    def on_call(_connection, _sender, _path, interface, method, parameters, invocation):
        if options.service == "login1" and tuple(parameters.unpack()) != ("org.freedesktop.login1.Session", "LockedHint"):
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownProperty", "no such property")
            return
        if mode["value"] == "fail":
            invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", "locker is broken")
        elif mode["value"] == "hang":
            held.append(invocation)
        else:
            locked = GLib.Variant("b", mode["value"] == "locked")
            reply = GLib.Variant("(v)", (locked,)) if options.service == "login1" else GLib.Variant("(b)", (mode["value"] == "locked",))
            invocation.return_value(reply)
            if options.report_answers:
                print(f"answered {mode['value']}", flush=True)

    connection = Gio.DBusConnection.new_for_address_sync(
        options.address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None,
        None,
    )
    interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
    connection.register_object(path, interface, on_call, None, None)

    def on_acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(connection, name, Gio.BusNameOwnerFlags.NONE, on_acquired, lambda *_: loop.quit())

    def on_input(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        mode["value"] = line.strip()
        print("ok", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
    loop.run()


if __name__ == "__main__":
    main()

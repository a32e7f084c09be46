#!/usr/bin/python3
"""Owns the StatusNotifier watcher's name on the session bus and never answers
a call; with --host-as-string it answers, but says that a host is registered
as the string "yes" instead of a boolean."""
import sys

from gi.repository import Gio, GLib

conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def drop_calls(_connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        return None
    return message


WATCHER = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="s" access="read"/>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""

PROPERTIES = {
    "IsStatusNotifierHostRegistered": GLib.Variant("s", "yes"),
    "RegisteredStatusNotifierItems": GLib.Variant("as", []),
    "ProtocolVersion": GLib.Variant("i", 0),
}

if sys.argv[1:] == ["--host-as-string"]:
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER).interfaces[0]
    conn.register_object("/StatusNotifierWatcher", info,
                         lambda _c, _s, _p, _i, _m, _params, invocation: invocation.return_value(None),
                         lambda _c, _s, _p, _i, name: PROPERTIES[name], None)
else:
    conn.add_filter(drop_calls)
Gio.bus_own_name_on_connection(conn, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()

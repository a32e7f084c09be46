#!/usr/bin/python3
"""Talks to the program's StatusNotifier item as a host does, over the session bus.

  sni_item.py props          Title, ToolTip title and Menu path of the item, a line each
  sni_item.py tiptext        the ToolTip's text: a line for each city
  sni_item.py labels         the labels of the exported menu, a line each
  sni_item.py click LABEL    sends "clicked" for that menu item, as a host does when it is chosen
  sni_item.py clicks LABEL N one EventGroup carrying N "clicked" events for that menu item
  sni_item.py get ID NAME    GetProperty of menu entry ID: the value, or the error's name
  sni_item.py activate X Y   a primary click on the icon at X, Y
  sni_item.py menu X Y       asks for the icon's menu at X, Y, as a host that draws no menu does

Exits 1 when no item is registered with the watcher. With KEL_SNI_ITEM set
(the item as the watcher lists it, "name/path"), the item is that one and the
watcher is not asked: the program is then talked to even while the host that
holds the watcher is away.
"""
import os
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(conn, name, path, iface, method, args, reply="(v)", flags=Gio.DBusCallFlags.NONE):
    return conn.call_sync(name, path, iface, method, args, GLib.VariantType(reply) if reply else None, flags, 5000, None)


def item(conn):
    if os.environ.get("KEL_SNI_ITEM"):
        items = [os.environ["KEL_SNI_ITEM"]]
    else:
        items = call(conn, WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems"))).unpack()[0]
    if not items:
        return None
    name, _, path = items[0].partition("/")
    return name, "/" + path if path else "/StatusNotifierItem"


def prop(conn, where, name):
    return call(conn, where[0], where[1], "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (ITEM, name))).unpack()[0]


def layout(conn, where):
    menu = prop(conn, where, "Menu")
    _, root = call(conn, where[0], menu, MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, ["label"])),
                   reply="(u(ia{sv}av))").unpack()
    return menu, [(child[0], child[1].get("label", "")) for child in root[2]]


def main():
    conn = bus()
    where = item(conn)
    if where is None:
        print("no item registered")
        return 1
    what = sys.argv[1]
    if what == "props":
        print(prop(conn, where, "Title"))
        print(prop(conn, where, "ToolTip")[2])
        print(prop(conn, where, "Menu"))
    elif what == "tiptext":
        print(prop(conn, where, "ToolTip")[3])
    elif what == "labels":
        for _, label in layout(conn, where)[1]:
            print(label)
    elif what == "click":
        menu, items = layout(conn, where)
        ids = [i for i, label in items if label == sys.argv[2]]
        if not ids:
            print(f"no item {sys.argv[2]!r}")
            return 1
        # No reply is waited for: the program answers once the window it opens closes.
        msg = Gio.DBusMessage.new_method_call(where[0], menu, MENU, "Event")
        msg.set_body(GLib.Variant("(isvu)", (ids[0], "clicked", GLib.Variant("i", 0), 0)))
        msg.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        conn.send_message(msg, Gio.DBusSendMessageFlags.NONE)
        conn.flush_sync(None)
    elif what == "clicks":
        menu, items = layout(conn, where)
        ids = [i for i, label in items if label == sys.argv[2]]
        events = [(ids[0], "clicked", GLib.Variant("i", 0), 0)] * int(sys.argv[3])
        call(conn, where[0], menu, MENU, "EventGroup", GLib.Variant("(a(isvu))", (events,)), reply="(ai)")
    elif what == "get":
        menu = prop(conn, where, "Menu")
        try:
            print(call(conn, where[0], menu, MENU, "GetProperty", GLib.Variant("(is)", (int(sys.argv[2]), sys.argv[3]))).unpack()[0])
        except GLib.Error as e:
            print(Gio.DBusError.get_remote_error(e))
    elif what == "activate":
        call(conn, where[0], where[1], ITEM, "Activate", GLib.Variant("(ii)", (int(sys.argv[2]), int(sys.argv[3]))),
             reply=None)
    elif what == "menu":
        call(conn, where[0], where[1], ITEM, "ContextMenu", GLib.Variant("(ii)", (int(sys.argv[2]), int(sys.argv[3]))),
             reply=None)
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""A stand-in StatusNotifierWatcher and host on the session bus: takes the
items that register, reads their dbusmenu layout and clicks menu entries the
way a panel does. Needs python3-gi (run with the system python3)."""

import threading

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


class SniWatcher:
    """Owns org.kde.StatusNotifierWatcher on its own GLib main loop thread."""

    def __init__(self):
        self.items = []  # (bus name, object path)
        self._lock = threading.Lock()
        self._loop = GLib.MainLoop()
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self.bus = None

    def __enter__(self):
        self._thread.start()
        if not self._ready.wait(10):
            raise RuntimeError("the watcher did not get its bus name")
        return self

    def __exit__(self, *exc):
        self._loop.quit()
        self._thread.join(5)
        return False

    def _run(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.bus.register_object("/StatusNotifierWatcher", info, self._call, self._get, None)
        Gio.bus_own_name_on_connection(self.bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                                       lambda *a: self._ready.set(), None)
        self._loop.run()

    def _call(self, conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            # Items register either a bus name or an object path of their own name.
            item = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            with self._lock:
                self.items.append(item)
            conn.emit_signal(None, path, iface, "StatusNotifierItemRegistered", GLib.Variant("(s)", (item[0] + item[1],)))
        invocation.return_value(None)

    def _get(self, conn, sender, path, iface, prop):
        with self._lock:
            names = [a + b for a, b in self.items]
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", names),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[prop]

    def registered(self):
        with self._lock:
            return list(self.items)

    # Host side: read an item and its menu, click an entry.
    def _proxy(self, name, path, iface):
        return Gio.DBusProxy.new_sync(self.bus, Gio.DBusProxyFlags.NONE, None, name, path, iface, None)

    def item_property(self, item, prop):
        name, path = item
        reply = self.bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                                   GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", prop)), None,
                                   Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def menu_entries(self, item):
        """[(id, label)] of the item's menu, top level, in order."""
        name, _ = item
        menu_path = self.item_property(item, "Menu")
        reply = self.bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                                   GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
        _, layout = reply.unpack()
        entries = []
        for child in layout[2]:
            cid, props, _ = child
            entries.append((cid, props.get("label", "") if props.get("type") != "separator" else "---"))
        return entries

    def click(self, item, entry_id):
        name, _ = item
        menu_path = self.item_property(item, "Menu")
        self.bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "Event",
                           GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("i", 0), 0)), None,
                           Gio.DBusCallFlags.NONE, 5000, None)

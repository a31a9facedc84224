"""The application's life on a real display: only "main" at start and hidden
until the page reports ready, hidden again by a close request, shown by a
second launch, and ended with exit code 0 from the tray's quit item (clicked
through a StatusNotifierWatcher on the session bus)."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, default_binary, wait_for, xwininfo_tree  # noqa: E402
from sni_watcher import SniWatcher  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

# The menu once the main page has pushed the stored shortcuts: their
# accelerator texts with "CommandOrControl" shown as "Ctrl", the rest as stored.
EXPECTED_MENU = [
    "Capture Screen  Ctrl+Option+1", "Capture Region  Ctrl+Option+2", "Quick Markup  Ctrl+Option+9",
    "Capture Window  Ctrl+Option+3", "OCR Capture  Ctrl+Option+4", "Translate Screen  Ctrl+Option+7",
    "Quick Capture  Ctrl+Option+5", "Capture & Beautify  Ctrl+Option+6", "Record GIF  Ctrl+Shift+G",
    "Scrolling Screenshot  Ctrl+Shift+S", "Upload Last Screenshot", "---", "Open Quorvane", "Preferences\u2026", "---",
    "About Quorvane", "Check for Updates\u2026", "---", "Quit Quorvane",
]


def trace_lines():
    path = os.path.join(os.environ["XDG_DATA_HOME"], "app.quorvane", "quorvane-support-trace.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f]


def quorvane_item(watcher, pid):
    """The tray item registered by the process with this pid."""
    for item in watcher.registered():
        try:
            reply = watcher.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "GetConnectionUnixProcessID", GLib.Variant("(s)", (item[0],)), None,
                                          Gio.DBusCallFlags.NONE, 5000, None)
        except GLib.Error:
            continue  # an item of a process that has ended
        if reply.unpack()[0] == pid:
            return item
    return None


def quit_through_tray(watcher, pid):
    item = wait_for(lambda: quorvane_item(watcher, pid), 30, what="tray item registration")
    assert watcher.item_property(item, "Id") == "main-tray"
    entries = wait_for(lambda: [label for _, label in watcher.menu_entries(item)] == EXPECTED_MENU
                       and watcher.menu_entries(item), 20, what="tray menu with the page's shortcuts")
    labels = [label for _, label in entries]
    quit_id = entries[labels.index("Quit Quorvane")][0]
    watcher.click(item, quit_id)


def check_tray_quit_exits_zero(watcher):
    app = subprocess.Popen([default_binary()], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        quit_through_tray(watcher, app.pid)
        code = app.wait(30)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    assert code == 0, "exit code %r" % code
    events = [fields[3] for fields in trace_lines()]
    assert events.count("tray.quit_received") == 1, events
    print("tray quit: exit code 0, one trace line")


def is_visible(app):
    status, value = app.invoke("plugin:window|is_visible")
    assert status == "ok", value
    return value


def write_start_minimized(value):
    folder = os.path.join(os.environ["XDG_DATA_HOME"], "app.quorvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "startup-config.json"), "w") as f:
        f.write('{\n  "start_minimized": %s\n}' % ("true" if value else "false"))


def store_page_start_minimized(value):
    """The main page pushes its own start-minimized setting at start: store it there too."""
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        # The booting page writes its settings back once it has read them:
        # write ours until one outlasts that write.
        for _ in range(10):
            app.js("const key = 'quorvane-settings';"
                   "const v = JSON.parse(localStorage.getItem(key)) || {state: {}, version: 16};"
                   "v.state.startMinimized = arguments[0]; localStorage.setItem(key, JSON.stringify(v));", value)
            time.sleep(1.0)
            if app.js("return JSON.parse(localStorage.getItem('quorvane-settings')).state.startMinimized;") is value:
                break
        else:
            raise AssertionError("the page kept writing its own start-minimized value")
        time.sleep(1.5)  # the web view writes local storage to disk a moment later


def check_window_lifecycle(watcher):
    # Start minimized: the page's ready report leaves main hidden, whoever
    # sends it, so "hidden until ready" holds however the page boots.
    store_page_start_minimized(True)
    write_start_minimized(True)
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        assert list(app.labels()) == ["main"], app.labels()
        assert is_visible(app) is False, "main must start hidden"
        assert app.invoke("mark_main_window_ready") == ["ok", None]
        time.sleep(0.5)
        assert is_visible(app) is False, "start-minimized keeps main hidden when ready"
        write_start_minimized(False)
        assert app.invoke("mark_main_window_ready") == ["ok", None]
        wait_for(lambda: is_visible(app), 10, what="main shown")

        # The close button with close-to-tray on (the start value) only hides.
        assert app.invoke("plugin:window|close")[0] == "ok"
        wait_for(lambda: not is_visible(app), 10, what="main hidden by close")
        assert list(app.labels()) == ["main"]

        # A second launch hands over and ends; the running one shows main.
        second = subprocess.run([default_binary(), "--from-second-launch"], timeout=30,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        assert second.returncode == 0, second.returncode
        wait_for(lambda: is_visible(app), 10, what="main shown by the second launch")
        app.session.screenshot(os.path.join(os.environ.get("QUORVANE_E2E_ARTIFACTS", os.environ["HOME"]),
                                            "main-after-second-launch.png"))

        pid = int(subprocess.run(["xprop", "-name", "Quorvane", "_NET_WM_PID"], capture_output=True,
                                 text=True).stdout.split("=")[-1].strip() or 0)
        if pid:
            quit_through_tray(watcher, pid)
            wait_for(lambda: not os.path.exists("/proc/%d" % pid), 30, what="app exit")
        print("window lifecycle: hidden at start, shown when ready, close hides, second launch shows")


def check_starts_without_tray_host():
    """No StatusNotifierWatcher and no XEmbed tray: the app still starts."""
    app = subprocess.Popen([default_binary()], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: "1200x800" in xwininfo_tree(os.environ), 30, what="the main window without a tray host")
        assert app.poll() is None, "exited with %r" % app.returncode
    finally:
        app.kill()
        app.wait()
    print("no tray host: start-up goes on")


def main():
    check_starts_without_tray_host()
    with SniWatcher() as watcher:
        check_tray_quit_exits_zero(watcher)
        check_window_lifecycle(watcher)
    return 0


if __name__ == "__main__":
    sys.exit(main())

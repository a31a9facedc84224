"""The settings dialog in the real application (openbox, test tray host):
opened from the tray's "Preferences…", photographed dark and light; start at
login writes and removes the login entry; always on top reaches the window
manager (_NET_WM_STATE_ABOVE); Vietnamese switches the page and the tray;
the choices are still there after a restart. The about dialog shows the
version."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for  # noqa: E402
from sni_watcher import SniWatcher  # noqa: E402

ARTIFACTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(os.environ["HOME"], "screenshots"))
ENTRY = os.path.join(os.environ["XDG_CONFIG_HOME"], "autostart", "app.quorvane.desktop")

CLICK_LABELLED = """
const label = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0]);
if (!label) return false;
document.getElementById(label.htmlFor).click();
return true;
"""
CHECKED = """
const label = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0]);
const box = label && document.getElementById(label.htmlFor);
return box ? {checked: box.checked, disabled: box.disabled} : null;
"""
CLICK_BUTTON = """
const b = [...document.querySelectorAll('[role=dialog] button')].find((x) => x.textContent.trim() === arguments[0]);
if (!b) return false;
b.click();
return true;
"""


def ok(answer):
    status, value = answer
    assert status == "ok", value
    return value


def shot(app, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name)
    app.session.screenshot(path)
    print("screenshot", path)


def dialog_title(app):
    return app.js("const d = document.querySelector('[role=dialog] h2'); return d ? d.textContent : null;")


def tray_click(watcher, item, label_prefix):
    entries = wait_for(lambda: watcher.menu_entries(item), 10, what="tray menu")
    entry = next(cid for cid, label in entries if label.startswith(label_prefix))
    watcher.click(item, entry)


def wm_state():
    """The window-manager states of the app's windows (its main window among them), in one text."""
    ids = subprocess.run(["xdotool", "search", "--name", "^Quorvane$"], capture_output=True, text=True).stdout.split()
    return " ".join(subprocess.run(["xprop", "-id", w, "_NET_WM_STATE"], capture_output=True, text=True).stdout
                    for w in ids)


def toggle(app, label):
    assert app.js(CLICK_LABELLED, label), label


def open_settings(app, watcher, item):
    tray_click(watcher, item, "Preferences")
    wait_for(lambda: dialog_title(app) == "Settings", 15, what="settings dialog")
    focused = app.js("return document.activeElement && document.activeElement.getAttribute('aria-label');")
    assert focused == "Close settings (Escape)", focused


def check_looks(app):
    time.sleep(0.5)
    shot(app, "settings-dark.png")
    assert app.js(CLICK_BUTTON, "Light")
    wait_for(lambda: not app.js("return document.documentElement.classList.contains('dark');"), 5, what="light")
    time.sleep(0.5)
    shot(app, "settings-light.png")
    assert app.js(CLICK_BUTTON, "Dark")
    wait_for(lambda: app.js("return document.documentElement.classList.contains('dark');"), 5, what="dark")


def check_start_at_login(app):
    label = "Launch at system startup"
    wait_for(lambda: app.js(CHECKED, label) == {"checked": False, "disabled": False}, 10, what="login state read")
    assert not os.path.exists(ENTRY)
    toggle(app, label)
    wait_for(lambda: os.path.exists(ENTRY), 10, what="login entry written")
    text = open(ENTRY).read()
    exec_line = next(line for line in text.splitlines() if line.startswith("Exec="))
    assert os.path.basename(exec_line.split()[0][5:]) == "quorvane", exec_line
    wait_for(lambda: app.js(CHECKED, label)["checked"] is True, 10, what="ticked once the entry is written")
    toggle(app, label)
    wait_for(lambda: not os.path.exists(ENTRY), 10, what="login entry removed")
    wait_for(lambda: app.js(CHECKED, label)["checked"] is False, 10, what="unticked once the entry is gone")
    print("start at login: entry written and removed")


def check_always_on_top(app):
    assert "_NET_WM_STATE_ABOVE" not in wm_state()
    toggle(app, "Keep window always on top")
    wait_for(lambda: "_NET_WM_STATE_ABOVE" in wm_state(), 10, what="window kept above")
    wait_for(lambda: app.js(CHECKED, "Keep window always on top") == {"checked": True, "disabled": False}, 5,
             what="checkbox after the window took it")
    print("always on top: _NET_WM_STATE_ABOVE set")


def check_vietnamese(app, watcher, item):
    app.js("const s = [...document.querySelectorAll('select')].find((x) => [...x.options].some((o) => o.value === 'vi'));"
           "const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;"
           "set.call(s, 'vi'); s.dispatchEvent(new Event('change', {bubbles: true}));")
    wait_for(lambda: dialog_title(app) == "Cài đặt", 10, what="page in Vietnamese")
    wait_for(lambda: any(label.startswith("Kiểm Tra Cập Nhật") for _, label in watcher.menu_entries(item)), 10,
             what="tray in Vietnamese")
    time.sleep(0.3)
    shot(app, "settings-vi.png")
    print("language: page and tray in Vietnamese")


def check_about(app, watcher, item):
    tray_click(watcher, item, "Giới Thiệu")
    wait_for(lambda: dialog_title(app) == "Quorvane", 10, what="about dialog")
    wait_for(lambda: "1.26.2" in app.js("return document.querySelector('[role=dialog]').innerText;"), 10,
             what="version")
    assert app.js("return document.querySelectorAll('[role=dialog] a').length;") == 0
    time.sleep(0.5)
    shot(app, "about-dark.png")
    app.js("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));")
    wait_for(lambda: dialog_title(app) is None, 5, what="about closed")


def main():
    with SniWatcher() as watcher:
        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            wait_for(lambda: ok(app.invoke("plugin:window|is_visible")) is True, 30, what="main shown")
            item = wait_for(lambda: watcher.registered() and watcher.registered()[-1], 30, what="tray item")
            open_settings(app, watcher, item)
            check_looks(app)
            check_start_at_login(app)
            check_always_on_top(app)
            check_vietnamese(app, watcher, item)
            app.js(CLICK_BUTTON, "Xong")
            wait_for(lambda: dialog_title(app) is None, 5, what="settings closed")
            check_about(app, watcher, item)

        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            item = wait_for(lambda: watcher.registered() and watcher.registered()[-1], 30, what="tray item")
            stored = app.js("return JSON.parse(localStorage.getItem('quorvane-settings')).state;")
            assert stored["language"] == "vi" and stored["alwaysOnTop"] is True, stored
            wait_for(lambda: "_NET_WM_STATE_ABOVE" in wm_state(), 20, what="kept above after the restart")
            wait_for(lambda: any(label.startswith("Kiểm Tra Cập Nhật") for _, label in watcher.menu_entries(item)),
                     20, what="tray still in Vietnamese")
            print("restart: language and always on top kept")


if __name__ == "__main__":
    main()

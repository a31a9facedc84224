#!/usr/bin/env python3
"""Region captures end to end on two monitors (Xorg dummy, openbox, a test
tray host): the region shortcut and the tray's "Capture Region" open the
overlays, an xdotool drag on the second monitor selects a rectangle of a test
window, and the main page's editor receives exactly that rectangle while the
capture session is released; with a delay the countdown comes first; the
tray's "Quick Capture" puts the rectangle on the clipboard instead."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, screenshot_root, wait_for  # noqa: E402
from main_page import editor_image, ok, overlays, select_on_overlays, show_windows, store_setting, tray_click, xdotool  # noqa: E402,E501
from pixels import Rgb  # noqa: E402
from sni_watcher import SniWatcher  # noqa: E402

ARTIFACTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(os.environ["HOME"], "screenshots"))
GREEN = (0, 170, 0)
MAGENTA = (200, 0, 200)



def expect_in_editor(app, rect, colour, previous):
    found = editor_image(app, rect[2] // 2, rect[3] // 2, previous)
    assert (found["width"], found["height"]) == (rect[2], rect[3]), found
    assert tuple(found["rgb"]) == colour, found
    wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")
    return found["src"]


def start_recording(app):
    app.switch_to_label("main")
    app.record("overlay-window-ready")


def shortcut_region(app, previous):
    start_recording(app)
    xdotool("key", "ctrl+alt+2")
    rect = (2150, 350, 200, 150)
    select_on_overlays(app, rect)
    src = expect_in_editor(app, rect, GREEN, previous)
    print("region shortcut: %dx%d of the green window in the editor, session released" % rect[2:])
    return src


def tray_region(app, watcher, item, previous):
    start_recording(app)
    tray_click(watcher, item, "Capture Region")
    rect = (1650, 150, 160, 120)
    select_on_overlays(app, rect)
    src = expect_in_editor(app, rect, MAGENTA, previous)
    print("tray capture region: %dx%d of the magenta window in the editor, session released" % rect[2:])
    return src


def delayed_region(app, watcher, item, previous):
    store_setting(app, "captureDelay", 3)
    time.sleep(1)
    start_recording(app)
    tray_click(watcher, item, "Capture Region")
    wait_for(lambda: "countdown" in app.labels() or None, 10, what="the countdown window")
    assert not overlays(app), "overlays during the countdown"
    app.switch_to_label("countdown")
    digits = wait_for(lambda: "".join(c for c in app.js("return document.body.innerText;") if c.isdigit()) or None, 5,
                      what="the countdown's number")
    assert digits in ("1", "2", "3"), digits
    # A grab of the screen: the countdown may close during a web driver's
    # picture of its window, which ends the driver's session.
    screenshot_root(app.env, os.path.join(ARTIFACTS, "countdown.png"))
    app.switch_to_label("main")
    rect = (2200, 400, 120, 90)
    select_on_overlays(app, rect)
    assert "countdown" not in app.labels()
    src = expect_in_editor(app, rect, GREEN, previous)
    store_setting(app, "captureDelay", 0)
    print("delayed capture: the countdown first, then the overlays and the selection in the editor")
    return src


def clipboard_png():
    out = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], capture_output=True, timeout=10)
    return out.stdout if out.returncode == 0 and out.stdout.startswith(b"\x89PNG") else None


def tray_quick(app, watcher, item):
    subprocess.run(["xclip", "-selection", "clipboard"], input=b"before", check=True, timeout=10)
    start_recording(app)
    tray_click(watcher, item, "Quick Capture")
    rect = (2160, 360, 140, 100)
    select_on_overlays(app, rect)
    data = wait_for(clipboard_png, 20, step=0.3, what="a PNG on the clipboard")
    path = os.path.join(ARTIFACTS, "quick-capture.png")
    with open(path, "wb") as f:
        f.write(data)
    img = Rgb(path)
    assert (img.width, img.height) == rect[2:], (img.width, img.height)
    assert img.at(70, 50) == GREEN, img.at(70, 50)
    wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")
    print("tray quick capture: %dx%d on the clipboard, session released" % rect[2:])


def main():
    os.makedirs(ARTIFACTS, exist_ok=True)
    helper, _ = show_windows(["Green_window 2100 300 600 400 00aa00 m", "Magenta_window 1600 100 300 300 c800c8 m"])
    try:
        with SniWatcher() as watcher, App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            wait_for(lambda: ok(app.invoke("plugin:window|is_visible")) is True, 30, what="main shown")
            item = wait_for(lambda: watcher.registered() and watcher.registered()[-1], 30, what="tray item")
            src = shortcut_region(app, None)
            app.session.screenshot(os.path.join(ARTIFACTS, "region-in-editor.png"))
            src = tray_region(app, watcher, item, src)
            src = delayed_region(app, watcher, item, src)
            tray_quick(app, watcher, item)
    finally:
        helper.stdin.close()
        helper.wait(10)


if __name__ == "__main__":
    main()

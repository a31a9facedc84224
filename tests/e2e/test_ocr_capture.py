#!/usr/bin/env python3
"""The tray's "OCR Capture" end to end on two monitors (Xorg dummy, openbox,
a test tray host): a window showing a line of text rendered by ImageMagick
stands on the second monitor; the tray item opens the region overlays, an
xdotool drag selects the text, and the recognised text arrives on the
clipboard (read back with xclip) while the capture session is released."""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, ROOT, clipboard, screenshot_root, wait_for  # noqa: E402
from main_page import drag, ok, overlays, tray_click, xdotool  # noqa: E402
from sni_watcher import SniWatcher  # noqa: E402

ARTIFACTS = os.path.join(ROOT, "build", "screenshots", "ocr")
TEXT = "Hello Quorvane"
# Where the text window stands: on the second monitor (DUMMY1 begins at x 1920).
WIN_X, WIN_Y, WIN_W, WIN_H = 2100, 300, 640, 160


def show_text_window(folder):
    path = os.path.join(folder, "line.png")
    subprocess.run(["convert", "-size", "%dx%d" % (WIN_W, WIN_H), "xc:white", "-fill", "black", "-pointsize", "48",
                    "-annotate", "+40+95", TEXT, path], check=True)
    proc = subprocess.Popen(["display", "-title", "ocr_text_window", "-geometry", "+%d+%d" % (WIN_X, WIN_Y), path])
    wid = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "ocr_text_window"],
                                          capture_output=True, text=True).stdout.split() or None, 20, what="the text window")[0]
    # openbox may place it elsewhere: move it where the drag will be.
    xdotool("windowmove", wid, str(WIN_X), str(WIN_Y))
    xdotool("windowraise", wid)
    time.sleep(0.5)
    return proc


def main():
    os.makedirs(ARTIFACTS, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        viewer = show_text_window(folder)
        try:
            with SniWatcher() as watcher, App() as app:
                app.switch_to_label("main")
                app.wait_loaded()
                wait_for(lambda: ok(app.invoke("plugin:window|is_visible")) is True, 30, what="main shown")
                item = wait_for(lambda: watcher.registered() and watcher.registered()[-1], 30, what="tray item")
                subprocess.run(["xclip", "-selection", "clipboard"], input=b"before", check=True, timeout=10)
                app.record("overlay-window-ready")
                tray_click(watcher, item, "OCR Capture")
                wait_for(lambda: {e["payload"]["windowLabel"] for e in app.recorded("overlay-window-ready")}
                         >= {"region-overlay-0", "region-overlay-1"} or None, 90, what="both overlays ready")
                time.sleep(0.3)
                screenshot_root(app.env, os.path.join(ARTIFACTS, "ocr-capture-overlays.png"))
                drag(WIN_X + 10, WIN_Y + 20, WIN_X + WIN_W - 10, WIN_Y + WIN_H - 20)
                wait_for(lambda: not overlays(app) or None, 20, what="overlays closed")
                app.switch_to_label("main")
                found = wait_for(lambda: (lambda t: t if t != b"before" and t else None)(clipboard(app.env)), 150,
                                 step=0.5, what="the recognised text on the clipboard")
                assert " ".join(found.decode().split()) == TEXT, found
                wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")
                print("tray OCR capture: %r on the clipboard, session released" % found.decode())
        finally:
            viewer.terminate()
            viewer.wait(10)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Quick markup end to end on two monitors: the markup shortcut opens the
overlays, an xdotool drag on the second one turns that overlay into the
quick-markup editor while the first closes, a rectangle drawn with the mouse
and Enter put the annotated crop on the clipboard (read back with xclip), and
the window goes with the released session. The first copy's helper child
is made to refuse its payload: the editor says so, keeps the drawing and the
session, leaves the clipboard alone and takes the retry. Again with Ctrl+S
into the Pictures folder, and once with Escape, after which the next capture
starts. Runs with and without a window manager.
"""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, screenshot_root, wait_for, xwininfo_tree  # noqa: E402
from main_page import ok, show_windows, xdotool  # noqa: E402
from pixels import Rgb  # noqa: E402

SHOTS = os.environ.get("QUORVANE_SCREENSHOTS", os.path.join(os.getcwd(), "screenshots", "quick-markup"))
GREEN = (0, 170, 0)
CROP = (2150, 350, 200, 150)  # desktop pixels on the second monitor
SHORTCUT = "ctrl+alt+9"


def overlays(app):
    return sorted(label for label in app.labels() if label.startswith("region-overlay"))


def drag(x0, y0, x1, y1, steps=4):
    xdotool("mousemove", str(x0), str(y0))
    xdotool("mousedown", "1")
    for i in range(1, steps + 1):
        xdotool("mousemove", str(x0 + (x1 - x0) * i // steps), str(y0 + (y1 - y0) * i // steps))
    xdotool("mouseup", "1")


def overlay_origins(env):
    return {(int(x), int(y)) for x, y in re.findall(r"1920x1080\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", xwininfo_tree(env))}


def open_editor(app, env):
    """Shortcut, overlays, a drag on the second monitor: answers once the editor is up in that overlay."""
    app.switch_to_label("main")
    app.record("overlay-window-ready")
    xdotool("key", SHORTCUT)
    wait_for(lambda: {e["payload"]["windowLabel"] for e in app.recorded("overlay-window-ready")}
             >= {"region-overlay-0", "region-overlay-1"} or None, 90, what="both overlays ready")
    time.sleep(0.3)
    x, y, w, h = CROP
    drag(x, y, x + w, y + h)
    wait_for(lambda: overlays(app) == ["region-overlay-1"] or None, 20, what="only the promoted overlay left")
    app.switch_to_label("region-overlay-1")
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=quick-markup-app] canvas') || null"), 20,
             what="the editor in the promoted overlay")
    wait_for(lambda: {(1920, 0)} == overlay_origins(env) or None, 10, what="the first overlay's window gone")
    lease = ok(app.invoke("capture_status"))
    assert lease["action"] == "markup" and lease["phase"] == "annotating", lease
    assert lease["activeWindowLabel"] == "region-overlay-1", lease
    return lease


def button_centre(app, test_id):
    r = app.js("const r = document.querySelector(`[data-testid=\"${arguments[0]}\"]`).getBoundingClientRect();"
               "return [r.left + r.width / 2, r.top + r.height / 2];", test_id)
    return int(1920 + r[0]), int(r[1])


def click(x, y):
    xdotool("mousemove", str(x), str(y))
    xdotool("click", "1")


def draw_rectangle(app):
    x, y = button_centre(app, "quick-markup-tool-rectangle")
    click(x, y)
    wait_for(lambda: app.js("return document.querySelector('[data-testid=quick-markup-tool-rectangle]')"
                            ".getAttribute('aria-pressed') === 'true' || null"), 5, what="rectangle tool chosen")
    # From 20,20 to 170,120 inside the crop.
    drag(CROP[0] + 20, CROP[1] + 20, CROP[0] + 170, CROP[1] + 120, steps=6)
    wait_for(lambda: app.js("return document.querySelector('[data-testid=quick-markup-undo]').disabled === false || null"),
             5, what="the rectangle recorded")


def type_text(app):
    x, y = button_centre(app, "quick-markup-tool-text")
    click(x, y)
    click(CROP[0] + 40, CROP[1] + 60)
    wait_for(lambda: app.js("return document.activeElement && document.activeElement.tagName === 'TEXTAREA' || null"), 5,
             what="the text box focused")
    xdotool("type", "Hi")
    xdotool("key", "ctrl+Return")
    wait_for(lambda: app.js("return !document.querySelector('textarea') || null"), 5, what="the text committed")


def session_released(app):
    wait_for(lambda: not overlays(app) or None, 20, what="the editor window closed")
    app.switch_to_label("main")
    wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")


def clipboard_png():
    out = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], capture_output=True, timeout=10)
    return out.stdout if out.returncode == 0 and out.stdout.startswith(b"\x89PNG") else None


def is_red(rgb):
    return rgb[0] > 180 and rgb[1] < 80 and rgb[2] < 80


def check_crop_image(path):
    img = Rgb(path)
    assert (img.width, img.height) == CROP[2:], (img.width, img.height)
    # The rectangle's left and top edges, a point inside it and one outside.
    assert is_red(img.at(20, 70)), img.at(20, 70)
    assert is_red(img.at(95, 20)), img.at(95, 20)
    assert img.at(100, 100) == GREEN, img.at(100, 100)
    assert img.at(190, 140) == GREEN, img.at(190, 140)


def clipboard_text():
    out = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=10)
    return out.stdout if out.returncode == 0 else None


def payload_files():
    return sorted(n for n in os.listdir(private_temp_dir()) if n.startswith("quorvane-clipboard-")) \
        if os.path.isdir(private_temp_dir()) else []


def private_temp_dir():
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], "quorvane")


def refused_copy(app):
    """The app runs with one refused clipboard payload: the first copy fails."""
    xdotool("key", "Return")
    wait_for(lambda: app.js("return document.querySelector('[data-testid=quick-markup-status]').textContent"
                            " === 'Quick Markup copy failed' || null"), 20, what="the copy failure shown")
    wait_for(lambda: app.js("return document.querySelector('[data-testid=quick-markup-copy]').disabled === false"
                            " || null"), 5, what="the buttons back")
    # Nothing lost: the drawing, the session, the clipboard's old content, no payload left behind.
    assert app.js("return document.querySelector('[data-testid=quick-markup-undo]').disabled === false"), "drawing lost"
    lease = ok(app.invoke("capture_status"))
    assert lease["phase"] == "annotating" and lease["activeWindowLabel"] == "region-overlay-1", lease
    assert clipboard_text() == b"before", clipboard_text()
    wait_for(lambda: not payload_files() or None, 10, what="the refused payload removed")
    print("copy refused: failure shown, buttons back, drawing, session and clipboard kept")


def copy_flow(app, env):
    subprocess.run(["xclip", "-selection", "clipboard"], input=b"before", check=True, timeout=10)
    open_editor(app, env)
    draw_rectangle(app)
    type_text(app)
    screenshot_root(env, os.path.join(SHOTS, "editor.png"))
    refused_copy(app)
    screenshot_root(env, os.path.join(SHOTS, "copy-failed.png"))
    xdotool("key", "Return")
    data = wait_for(clipboard_png, 20, step=0.3, what="a PNG on the clipboard")
    path = os.path.join(SHOTS, "copied.png")
    with open(path, "wb") as f:
        f.write(data)
    check_crop_image(path)
    session_released(app)
    print("copy: %dx%d with the rectangle on the clipboard, window and session gone" % CROP[2:])


def save_flow(app, env):
    pictures = ok(app.invoke("get_pictures_dir"))
    before = set(os.listdir(pictures)) if os.path.isdir(pictures) else set()
    open_editor(app, env)
    draw_rectangle(app)
    xdotool("key", "ctrl+s")
    session_released(app)
    new = wait_for(lambda: sorted(set(os.listdir(pictures)) - before) or None, 10, what="a saved file")
    assert len(new) == 1 and new[0].endswith(".png"), new
    check_crop_image(os.path.join(pictures, new[0]))
    print("save: %s in the Pictures folder" % new[0])


def escape_flow(app, env):
    open_editor(app, env)
    xdotool("key", "Escape")
    session_released(app)
    # The next capture starts.
    app.record("overlay-window-ready")
    xdotool("key", SHORTCUT)
    wait_for(lambda: {e["payload"]["windowLabel"] for e in app.recorded("overlay-window-ready")}
             >= {"region-overlay-0", "region-overlay-1"} or None, 30, what="overlays of the next capture")
    xdotool("key", "Escape")
    wait_for(lambda: not overlays(app) or None, 20, what="the next capture's overlays closed")
    print("escape: cancelled, and the next capture started")


def main():
    env = dict(os.environ)
    os.makedirs(SHOTS, exist_ok=True)
    helper, _ = show_windows(["Green_window 2100 300 600 400 00aa00 m"])
    try:
        with App(env=dict(os.environ, QUORVANE_E2E_CLIPBOARD_REFUSALS="1")) as app:
            app.switch_to_label("main")
            app.wait_loaded()
            wait_for(lambda: ok(app.invoke("plugin:window|is_visible")) is True, 30, what="main shown")
            copy_flow(app, env)
            save_flow(app, env)
            escape_flow(app, env)
    finally:
        helper.stdin.close()
        helper.wait(10)


if __name__ == "__main__":
    main()

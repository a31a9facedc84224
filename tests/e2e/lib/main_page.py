"""Helpers of the end-to-end checks that drive the main page: command answers,
the editor's current image, pasting a capture, test windows, the tray menu,
the region overlays and the pointer."""

import base64
import os
import re
import subprocess
import time

from app import wait_for, xwininfo_tree

# The editor's current image (the bytes its stage draws): size and the colour at a point.
_PROBE = """
const [x, y, done] = arguments;
const url = document.querySelector('[data-editor-canvas]')?.dataset.imageUrl;
if (!url) return done(null);
const img = new Image();
img.onerror = () => done(null);
img.onload = () => {
  const c = document.createElement('canvas');
  c.width = img.naturalWidth; c.height = img.naturalHeight;
  const ctx = c.getContext('2d');
  ctx.drawImage(img, 0, 0);
  const p = ctx.getImageData(x, y, 1, 1).data;
  done({src: url, width: img.naturalWidth, height: img.naturalHeight, rgb: [p[0], p[1], p[2]]});
};
img.src = url;
"""


# A PNG pasted into the main page the way a paste from the clipboard arrives.
_PASTE = """
const [b64] = arguments;
const bin = atob(b64);
const bytes = new Uint8Array(bin.length);
for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
const dt = new DataTransfer();
dt.items.add(new File([bytes], 'capture.png', {type: 'image/png'}));
const event = new Event('paste', {bubbles: true, cancelable: true});
Object.defineProperty(event, 'clipboardData', {value: dt});
window.dispatchEvent(event);
"""

# The editor's image URL once the stage draws it, if it is not `arguments[0]`.
_SHOWN = """
const url = document.querySelector('[data-editor-canvas]')?.dataset.imageUrl;
const stage = (window.Konva?.stages ?? []).find((s) => s.container().closest('[data-editor-canvas]'));
const img = stage?.findOne('.screenshot')?.image();
return url && url !== arguments[0] && img && img.src === url && img.complete ? url : null;
"""


def paste_png(app, png, previous=None, timeout=15):
    """Pastes the PNG bytes and waits until the stage draws them; answers the image's URL."""
    app.session.execute(_PASTE, base64.b64encode(png).decode())
    return wait_for(lambda: app.session.execute(_SHOWN, previous), timeout, what="the pasted capture on the stage")


def first_paste(app, png, attempts=8):
    """Pastes the first capture of a run: a page still booting has no paste handler yet, so the
    paste is repeated until the stage draws it. Answers the image's URL."""
    for _ in range(attempts - 1):
        try:
            return paste_png(app, png, timeout=5)
        except AssertionError:
            continue
    return paste_png(app, png, timeout=20)


def ok(answer):
    status, value = answer
    assert status == "ok", value
    return value


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def editor_image(app, x, y, previous=None):
    """Waits for an editor image other than `previous` (its object URL); answers its size, colour at (x, y) and URL."""
    def probe():
        found = app.session.execute_async(_PROBE, x, y)
        return found if found and found["src"] != previous else None
    return wait_for(probe, 20, what="the capture in the editor")


def show_windows(specs):
    """Opens the test windows ("title x y w h rrggbb m" each); answers the helper process and the window ids."""
    proc = subprocess.Popen([os.environ["SCREEN_TEST_WINDOWS"]] + specs, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    ids = [int(proc.stdout.readline(), 0) for _ in specs]
    assert proc.stdout.readline().strip() == "ready"
    return proc, ids


def tray_click(watcher, item, label_prefix):
    entries = wait_for(lambda: watcher.menu_entries(item), 10, what="tray menu")
    entry = next(cid for cid, label in entries if label.startswith(label_prefix))
    watcher.click(item, entry)


def store_setting(app, name, value):
    """Stores one user setting the way the settings do and reloads the page, which reads it at start."""
    app.js("const key = 'quorvane-settings'; const v = JSON.parse(localStorage.getItem(key)) || {state: {}, version: 16};"
           "v.state[arguments[0]] = arguments[1]; localStorage.setItem(key, JSON.stringify(v));"
           "window.__beforeReload = true; location.reload();", name, value)
    wait_for(lambda: app.js("return !window.__beforeReload && document.readyState === 'complete' &&"
                            " !!document.querySelector('[data-testid=\"canvas-box\"]');"), 15, what="reloaded page")


def overlays(app):
    return sorted(label for label in app.labels() if label.startswith("region-overlay"))


def drag(x0, y0, x1, y1):
    xdotool("mousemove", str(x0), str(y0))
    xdotool("mousedown", "1")
    for i in range(1, 5):
        xdotool("mousemove", str(x0 + (x1 - x0) * i // 4), str(y0 + (y1 - y0) * i // 4))
    xdotool("mouseup", "1")


def select_on_overlays(app, rect):
    """Waits for both overlays to be ready, drags `rect` (x, y, w, h in desktop pixels) on them."""
    # Bounded generously: on a busy machine two web views can take half a minute to come up.
    ready = wait_for(lambda: {e["payload"]["windowLabel"] for e in app.recorded("overlay-window-ready")}
                     >= {"region-overlay-0", "region-overlay-1"} or None, 60, what="both overlays ready")
    assert ready
    time.sleep(0.3)
    x, y, w, h = rect
    drag(x, y, x + w, y + h)
    wait_for(lambda: not overlays(app) or None, 20, what="overlays closed")
    app.switch_to_label("main")


_GEOMETRY = re.compile(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)")


def window_rects(env):
    """(x, y, width, height) of every window on the desktop, absolute."""
    rects = set()
    for line in xwininfo_tree(env).splitlines():
        m = _GEOMETRY.search(line)
        if m:
            w, h, x, y = (int(v) for v in m.groups())
            rects.add((x, y, w, h))
    return rects

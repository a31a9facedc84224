#!/usr/bin/env python3
"""The editor stage on the real main page, checked pixel by pixel.

Synthetic PNG captures are pasted into the main window of the real
application; in minimal mode the canvas box is sized to 1200x800 so the
beautified stage can be compared with the same expected pixels as the stage
fixture page. Then a background image chosen in the Edit panel must come
back from the image library after a restart, and a wallpaper served through
the app scheme must be drawn behind the capture.
"""
import base64
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from app import App, ROOT, wait_for  # noqa: E402
from main_page import paste_png  # noqa: E402
from pixels import Rgb, encode_png, near  # noqa: E402
from stage_checks import check_beautified, quadrant_png  # noqa: E402

SHOTS = os.path.join(ROOT, "build", "screenshots", "main-stage")
STAGE_W, STAGE_H = 1200, 800
BOX = "document.querySelector('[data-testid=\"canvas-box\"]')"

STAGE_SCALE = """
const stage = window.Konva.stages.find((s) => s.container().closest('[data-editor-canvas]'));
return stage.scaleX();
"""


class Offset:
    """A screenshot read in stage coordinates."""

    def __init__(self, rgb, dx, dy):
        self.rgb, self.dx, self.dy = rgb, dx, dy

    def at(self, x, y):
        return self.rgb.at(x + self.dx, y + self.dy)


class MainStage:
    """The stage driver of the shared checks, on the real main page."""

    def __init__(self, app):
        self.app, self.failures, self.n, self.last, self.minimal = app, [], 0, None, True
        self.outside = None

    def js(self, body, *args):
        return self.app.session.execute(body, *args)

    def box(self):
        rect = self.js("const r = %s.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];" % BOX)
        return [round(v) for v in rect]

    def prepare(self):
        """Minimal mode, the canvas box at 1200x800; reads the colour around the canvas."""
        wait_for(lambda: self.js("return !!%s;" % BOX), 15, what="the canvas box")
        if self.minimal:
            self.js("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'm', bubbles: true}));")
            time.sleep(0.5)  # the chrome slides out over 300 ms
        for _ in range(3):
            _, _, w, h = self.box()
            if (w, h) == (STAGE_W, STAGE_H):
                break
            inner = self.js("return [window.innerWidth, window.innerHeight];")
            self.app.session.cmd("POST", "/window/rect", {"width": inner[0] + STAGE_W - w, "height": inner[1] + STAGE_H - h})
            time.sleep(0.5)
        assert self.box()[2:] == [STAGE_W, STAGE_H], self.box()

    def reload(self):
        self.js("window.__beforeReload = true; location.reload();")
        wait_for(lambda: self.js("return !window.__beforeReload && document.readyState === 'complete' && !!%s;" % BOX),
                 15, what="the reloaded page")
        self.prepare()

    def open(self, png, w, h):
        self.last = (png, w, h)
        paste_png(self.app, png)
        self.settle()

    def settle(self):
        # The fit runs 50 ms after the hand-off; two frames later it is on screen.
        self.app.session.execute_async(
            "const done = arguments[arguments.length - 1];"
            "setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), 300);")

    def set(self, kind, patch):
        """Stores settings as the panels do and reloads, which reads them; the last capture is pasted again."""
        key = {"background": "background-settings", "watermark": "quorvane-watermark-settings"}[kind]
        self.js("const [key, patch] = arguments; const v = JSON.parse(localStorage.getItem(key)) || {state: {}, version: 0};"
                "Object.assign(v.state, patch); localStorage.setItem(key, JSON.stringify(v));", key, patch)
        self.reload()
        if self.last:
            self.open(*self.last)

    def view(self):
        return {"scale": self.js(STAGE_SCALE)}

    def shot(self, name):
        self.n += 1
        path = os.path.join(SHOTS, "%02d-%s.png" % (self.n, name))
        self.app.session.screenshot(path)
        print(path)
        left, top, _, _ = self.box()
        return Offset(Rgb(path), round(left), round(top))

    def expect(self, what, ok, detail=""):
        if not ok:
            self.failures.append("%s %s" % (what, detail))


def halves_png(w, h, first, second, vertical):
    """Two colours: left and right halves, or top and bottom when vertical."""
    return encode_png(w, h, lambda x, y: first if (y < h // 2 if vertical else x < w // 2) else second)


# Solid blue, padding 5 %, no border, shadow or corners: a 960x540 capture sits
# in a 1014x594 canvas at (93, 103) of the stage, its padding band 27 px wide.
PLAIN = {"paddingPercent": 5, "borderWidth": 0, "shadowBlur": 0, "cornerRadius": 0, "backgroundCornerRadius": 0,
         "blurAmount": 0, "autoBalance": False}
OX, OY, CW, CH = 93, 103, 1014, 594
TOP, BOTTOM = (250, 120, 0), (0, 120, 250)
LEFT, RIGHT = (220, 20, 120), (20, 200, 200)


def wait_band(s, name, points):
    """Polls screenshots until each (x, y) of the canvas shows its colour; a picture loads after the capture."""
    seen = {}

    def shown():
        img = s.shot(name)
        seen.update({p: img.at(OX + p[0], OY + p[1]) for p in points})
        return all(near(seen[p], want, 4) for p, want in points.items())
    try:
        wait_for(shown, 10, step=0.5, what=name)
    except AssertionError:
        s.expect(name, False, repr(seen))


def pick_library_image(s, tmp_png):
    """Chooses a picture in the Edit panel's image tab, as a file chooser would hand it over."""
    s.minimal = False
    s.set("background", dict(PLAIN, type="solid", solidColor="#3366cc", activeTab="image"))
    s.open(quadrant_png(960, 540), 960, 540)
    s.js("const [b64] = arguments; const bin = atob(b64); const bytes = new Uint8Array(bin.length);"
         "for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);"
         "const input = document.querySelector('input[type=file][accept=\"image/*\"]');"
         "const dt = new DataTransfer(); dt.items.add(new File([bytes], 'backdrop.png', {type: 'image/png'}));"
         "input.files = dt.files; input.dispatchEvent(new Event('change', {bubbles: true}));",
         base64.b64encode(tmp_png).decode())

    def stored():
        state = json.loads(s.js("return localStorage.getItem('background-settings');") or "{}").get("state", {})
        return state.get("type") == "image" and state.get("selectedImageId")
    wait_for(stored, 15, what="the picture kept in the library")
    s.minimal = True


def main():
    os.makedirs(SHOTS, exist_ok=True)
    s = None
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"empty-state\"]');"), 30, what="empty state")
        s = MainStage(app)
        s.prepare()
        s.outside = s.shot("empty").at(40, 40)
        check_beautified(s)
        pick_library_image(s, halves_png(CW, CH, TOP, BOTTOM, vertical=True))

    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        s.app = app
        s.last = None
        s.prepare()
        s.open(quadrant_png(960, 540), 960, 540)
        wait_band(s, "library-image-after-restart", {(CW // 2, 4): TOP, (CW // 2, CH - 5): BOTTOM, (4, CH // 2 + 10): BOTTOM})

        folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "quorvane")
        wallpaper = os.path.join(folder, "wallpaper-fixture.png")
        fd = os.open(wallpaper, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(halves_png(CW, CH, LEFT, RIGHT, vertical=False))
        url = "app://localhost/asset/" + app.js("return encodeURIComponent(arguments[0]);", wallpaper)
        s.set("background", dict(PLAIN, type="wallpaper", wallpaper={
            "id": "fixture", "name": "Fixture", "categoryId": "minimal", "url": url, "thumbnailUrl": url,
            "colors": ["#dc1478"], "tags": [], "mood": "calm"}))
        wait_band(s, "wallpaper-via-app-scheme", {(4, CH // 2): LEFT, (CW - 5, CH // 2): RIGHT, (CW // 4, 4): LEFT})

    if s.failures:
        print("\n".join(s.failures), file=sys.stderr)
        return 1
    print("main page stage: all pixel checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

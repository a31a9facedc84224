#!/usr/bin/env python3
"""The editor stage in the application's web view, checked pixel by pixel.

A fixture page holding only the editor canvas (built as one self-contained
file) is loaded into a window of the real application; synthetic PNG
captures go in through the editor's image hand-off, and WebDriver
screenshots are compared with the colours the background, padding, border,
corners, shadow, gradient, checkerboard, watermark, fit and auto-balance
must produce.
"""
import base64
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from app import App, ROOT, wait_for  # noqa: E402
from pixels import Rgb, near  # noqa: E402
from stage_checks import QUADRANTS, banded_png, check_beautified, solid_png  # noqa: E402

WEB = os.path.join(ROOT, "web")
SHOTS = os.path.join(ROOT, "build", "screenshots", "editor")
STAGE_W, STAGE_H = 1200, 800
CONTAINER = (0x20, 0x20, 0x20)

class Stage:
    outside = CONTAINER

    def __init__(self, app, tmp):
        self.app, self.tmp, self.failures, self.n = app, tmp, [], 0

    def js(self, body, *args):
        return self.app.session.execute(body, *args)

    def open(self, png, w, h):
        self.js("window.__editorStage.open(arguments[0], arguments[1], arguments[2])", base64.b64encode(png).decode(), w, h)
        wait_for(lambda: self.js("return window.__editorStage.view().loaded"), what="the capture to load")
        self.settle()

    def settle(self):
        # Fit runs 50 ms after the hand-off and on the next frame; then two frames show it.
        self.app.session.execute_async(
            "const done = arguments[arguments.length - 1];"
            "setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), 150);")

    def view(self):
        return self.js("return window.__editorStage.view()")

    def set(self, kind, patch):
        self.js("window.__editorStage[arguments[0]](arguments[1])", kind, patch)
        self.settle()

    def shot(self, name):
        self.n += 1
        path = os.path.join(SHOTS, "%02d-%s.png" % (self.n, name))
        self.app.session.screenshot(path)
        print(path)
        return Rgb(path)

    def expect(self, what, ok, detail=""):
        if not ok:
            self.failures.append("%s %s" % (what, detail))


def gradient_colour(colours, angle, W, H, px, py):
    """The colour a canvas linear gradient at `angle` through the centre has at (px, py)."""
    a = math.radians(angle)
    sx, sy = W / 2 - math.cos(a) * W / 2, H / 2 - math.sin(a) * H / 2
    ex, ey = W / 2 + math.cos(a) * W / 2, H / 2 + math.sin(a) * H / 2
    dx, dy = ex - sx, ey - sy
    t = max(0.0, min(1.0, ((px - sx) * dx + (py - sy) * dy) / (dx * dx + dy * dy)))
    (r0, g0, b0), (r1, g1, b1) = colours
    return (round(r0 + (r1 - r0) * t), round(g0 + (g1 - g0) * t), round(b0 + (b1 - b0) * t))


def check_gradient(s):
    s.set("background", {"type": "gradient", "gradient": "golden-hour", "paddingPercent": 15, "borderWidth": 0,
                         "shadowBlur": 0})
    # padding round(81) a side: canvas 1122x702 at (39, 49)
    W, H, ox, oy = 1122, 702, 39, 49
    img = s.shot("gradient")
    colours = [(0xfd, 0xc8, 0x30), (0xf3, 0x73, 0x35)]
    for x, y in ((3, 3), (W - 4, 3), (3, H - 4), (W - 4, H - 4), (W // 2, 3)):
        want = gradient_colour(colours, 135, W, H, x + 0.5, y + 0.5)
        got = img.at(ox + x, oy + y)
        s.expect("gradient at (%d, %d)" % (x, y), near(got, want, 4), "%r, expected %r" % (got, want))


def check_checkerboard(s):
    s.set("background", {"type": "transparent", "paddingPercent": 5, "borderWidth": 0, "shadowBlur": 0})
    # no border: padding 27 a side, canvas 1014x594 at (93, 103)
    ox, oy = 93, 103
    img = s.shot("checkerboard")
    for (x, y), want in {(5, 5): (0xcc,) * 3, (15, 5): (0xff,) * 3, (15, 15): (0xcc,) * 3, (5, 15): (0xff,) * 3}.items():
        s.expect("checkerboard cell at (%d, %d)" % (x, y), near(img.at(ox + x, oy + y), want, 1), repr(img.at(ox + x, oy + y)))


def check_watermark(s):
    s.set("background", {"type": "solid", "solidColor": "#3366cc", "paddingPercent": 5, "borderWidth": 0, "shadowBlur": 0})
    s.set("watermark", {"enabled": True, "type": "text", "text": "MMMM", "autoSize": False, "fontSize": 40,
                        "color": "#ff00ff", "opacity": 1, "rotation": 0, "mode": "single", "position": "bottom-right",
                        "margin": 20, "manualPosition": None})
    ox, oy, W, H = 93, 103, 1014, 594
    img = s.shot("watermark")
    magenta = lambda c: c[0] > 200 and c[1] < 80 and c[2] > 200
    inside = sum(magenta(img.at(x, y)) for x in range(ox + W - 20 - 220, ox + W - 20) for y in range(oy + H - 20 - 40, oy + H - 20))
    margin = sum(magenta(img.at(x, y)) for x in range(ox + W - 19, ox + W) for y in range(oy, oy + H))
    elsewhere = sum(magenta(img.at(x, y)) for x in range(ox, ox + 500, 3) for y in range(oy, oy + 300, 3))
    s.expect("text watermark at the bottom right", inside > 100 and margin == 0 and elsewhere == 0,
             "(%d inside, %d in the margin, %d elsewhere)" % (inside, margin, elsewhere))
    s.set("watermark", {"enabled": False})


def check_fit(s):
    s.set("background", {"type": "solid", "solidColor": "#3366cc", "paddingPercent": 5, "borderWidth": 11,
                         "borderOpacity": 21, "borderColor": "#ffffff", "shadowBlur": 0})
    s.open(solid_png(1920, 1080, (250, 250, 250)), 1920, 1080)
    view = s.js("return window.__editorStage.view()")
    scale = min((STAGE_W - 40) / 2040, (STAGE_H - 40) / 1200)
    s.expect("1920x1080 fitted as 2040x1200", abs(view["scale"] - scale) < 1e-6, repr(view))
    left = (STAGE_W - 2040 * scale) / 2
    top = (STAGE_H - 1200 * scale) / 2
    img = s.shot("fit-1920x1080")
    s.expect("left of the fitted canvas", near(img.at(math.floor(left) - 2, 400), CONTAINER), repr(img.at(math.floor(left) - 2, 400)))
    s.expect("inside the fitted canvas", near(img.at(math.ceil(left) + 2, 400), (0x33, 0x66, 0xcc)), repr(img.at(math.ceil(left) + 2, 400)))
    s.expect("above the fitted canvas", near(img.at(600, math.floor(top) - 2), CONTAINER), repr(img.at(600, math.floor(top) - 2)))


def check_auto_balance(s):
    s.set("background", {"type": "solid", "solidColor": "#3366cc", "paddingPercent": 5, "borderWidth": 0,
                         "shadowBlur": 0, "autoBalance": True})
    s.open(banded_png(960, 540, 54), 960, 540)
    wait_for(lambda: s.js("return window.__editorStage.layout(960, 540).top") != 33, what="auto-balance")
    s.settle()
    layout = s.js("return window.__editorStage.layout(960, 540)")
    # base 27 (no border), insets top 0.1 bottom 0.1: top and bottom round(27 - 2.16) = 25, sides 29
    s.expect("balanced padding", layout == {"top": 25, "right": 29, "bottom": 25, "left": 29}, repr(layout))
    ox, oy = (STAGE_W - 1018) // 2, (STAGE_H - 590) // 2
    img = s.shot("auto-balance")
    s.expect("band starts 25 px down", near(img.at(ox + 100, oy + 26), (250, 250, 250)) and near(img.at(ox + 100, oy + 23), (0x33, 0x66, 0xcc)),
             "%r %r" % (img.at(ox + 100, oy + 26), img.at(ox + 100, oy + 23)))
    s.expect("screenshot starts 29 px in", near(img.at(ox + 30, oy + 200), (160, 40, 90)) and near(img.at(ox + 27, oy + 200), (0x33, 0x66, 0xcc)),
             "%r %r" % (img.at(ox + 30, oy + 200), img.at(ox + 27, oy + 200)))
    s.set("background", {"autoBalance": False, "paddingInsets": None})


# The screenshot's shadow is drawn from a small tile laid out nine-patch; it
# must match the canvas's own shadow of the whole rectangle, at fractional
# positions, zooms and export ratios, round and square corners: within two
# levels, but for a few pixels deep in a wide blur (the canvas blurs the
# smaller mask a little differently) that stay within eight.
SHADOW_CASES = [
    {"x": 96.4, "y": 54.7, "width": 1728.3, "height": 972.5, "cornerRadius": 12, "shadowBlur": 50, "scale": 1},
    {"x": 96.4, "y": 54.7, "width": 1728.3, "height": 972.5, "cornerRadius": 12, "shadowBlur": 50, "scale": 2},
    {"x": 40, "y": 30, "width": 1920, "height": 1080, "cornerRadius": 0, "shadowBlur": 50, "scale": 0.37},
    {"x": 20.5, "y": 11.25, "width": 900, "height": 500, "cornerRadius": 400, "shadowBlur": 120, "scale": 1.5},
    {"x": 10, "y": 10, "width": 300, "height": 120, "cornerRadius": 8, "shadowBlur": 500, "scale": 1},
]


def check_shadow_tiles(s):
    sliced = []
    for case in SHADOW_CASES:
        found = s.js("return window.__editorStage.shadowDifference(arguments[0])", case)
        s.expect("shadow as the canvas's own %r" % case, found["maxDiff"] <= 8 and found["farShare"] < 1e-4, found)
        sliced.append(found["sliced"])
    # The large cases go through the tile; the last is too small for it to pay.
    s.expect("tile used where it pays", sliced == [True, True, True, True, False], sliced)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="editor-stage-")
    page = os.path.join(tmp, "stage.html")
    subprocess.run(["node", os.path.join(WEB, "scripts", "editor-fixture-page.mjs"), "editor-stage", page],
                   cwd=WEB, check=True, stdout=subprocess.DEVNULL)
    with open(page, "rb") as f:
        url = "data:text/html;charset=utf-8;base64," + base64.b64encode(f.read()).decode()
    with App() as app:
        handle = app.session.cmd("POST", "/window/new", {"type": "window"})["handle"]
        app.session.switch_to(handle)
        app.session.cmd("POST", "/window/rect", {"width": 1440, "height": 900})
        app.session.navigate(url)
        wait_for(lambda: app.js("return document.body.dataset.ready === '1' && !!window.__editorStage"), what="the fixture page")
        s = Stage(app, tmp)
        for check in (check_beautified, check_gradient, check_checkerboard, check_watermark, check_fit, check_auto_balance,
                      check_shadow_tiles):
            check(s)
    if s.failures:
        print("\n".join(s.failures), file=sys.stderr)
        return 1
    print("editor stage: all pixel checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

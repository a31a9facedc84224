#!/usr/bin/env python3
"""Annotation tools on the editor stage in the application's web view.

The stage fixture page runs in a window of the real application; shapes are
drawn with WebDriver pointer and key actions, and the results are read back
from the document and from screenshots.
"""
import base64
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from app import App, ROOT, wait_for  # noqa: E402
from pixels import encode_png, near  # noqa: E402
from stage_fixture import Checks, fixture_url, open_stage_fixture, page_origin, window_of_size  # noqa: E402

SHOTS = os.path.join(ROOT, "build", "screenshots", "annotations")
IMG_W, IMG_H = 960, 540
# With no padding a 960x540 capture sits at 100 % in the middle of the 1200x800 stage.
OX, OY = (1200 - IMG_W) // 2, (800 - IMG_H) // 2
GREY = (200, 200, 200)


def grey_png():
    return encode_png(IMG_W, IMG_H, lambda x, y: GREY)


def noise_png():
    """Every pixel different, so filtered areas are easy to tell."""
    return encode_png(IMG_W, IMG_H, lambda x, y: ((x * 7 + y * 3) % 256, (x * 13 + y * 29) % 256, (x * y) % 256))


class Editor(Checks):
    def __init__(self, app):
        super().__init__(app, SHOTS)
        self.window = self.origin = None

    def api(self, name, *args):
        return self.js("return window.__editorStage[arguments[0]](...arguments[1])", name, list(args))

    def settle(self, ms=120):
        self.app.session.execute_async(
            "const done = arguments[arguments.length - 1];"
            "setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), %d);" % ms)

    def open(self, png):
        self.js("window.__editorStage.open(arguments[0], arguments[1], arguments[2])", base64.b64encode(png).decode(), IMG_W, IMG_H)
        wait_for(lambda: self.js("return window.__editorStage.view().loaded"), what="the capture to load")
        self.settle(200)

    def actions(self, pointer=None, keys=None):
        sources = []
        if pointer:
            sources.append({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": pointer})
        if keys:
            sources.append({"type": "key", "id": "keyboard", "actions": keys})
        self.app.session.cmd("POST", "/actions", {"actions": sources})
        self.app.session.cmd("DELETE", "/actions")

    @staticmethod
    def at(x, y):
        return {"type": "pointerMove", "x": int(round(x)), "y": int(round(y)), "origin": "viewport", "duration": 0}

    def drag(self, x0, y0, x1, y1, steps=4):
        moves = [self.at(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps) for i in range(1, steps + 1)]
        self.actions(pointer=[self.at(x0, y0), {"type": "pointerDown", "button": 0}] + moves + [{"type": "pointerUp", "button": 0}])
        self.settle()

    def click(self, x, y):
        self.actions(pointer=[self.at(x, y), {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}])
        self.settle()

    def double_click(self, x, y):
        """Real X input: the driver's synthetic clicks can land too far apart to pair."""
        if self.window is None:
            self.window = wait_for(lambda: window_of_size(1440, 900), what="the fixture window")
            subprocess.run(["xdotool", "windowraise", self.window], check=True)
            self.origin = wait_for(lambda: page_origin(self.js, self.window), what="the pointer to reach the page where it was sent")
        # Another window can come back over the fixture's: raise it and see the pointer arrive before clicking.
        def pointer_there():
            subprocess.run(["xdotool", "windowraise", self.window], check=True)
            self.js("window.__lastMove = null")
            subprocess.run(["xdotool", "mousemove", "--window", self.window, str(self.origin[0] + x + 1), str(self.origin[1] + y)], check=True)
            subprocess.run(["xdotool", "mousemove", "--window", self.window, str(self.origin[0] + x), str(self.origin[1] + y)], check=True)
            try:
                return wait_for(lambda: self.js("return window.__lastMove"), 5, what="a pointer move") == [x, y]
            except AssertionError:
                return False
        wait_for(pointer_there, what="the pointer at the double-click point")
        subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "60", "1"], check=True)
        self.settle()

    def type(self, text):
        keys = []
        for ch in text:
            keys += [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
        self.actions(keys=keys)
        self.settle()

    def key(self, value):
        self.type(value)

    def doc(self):
        return self.api("annotations")

    def reset(self, tool):
        self.api("clearAnnotations")
        self.api("tool", tool)
        self.settle()


ESCAPE = "\ue00c"
BACKSPACE = "\ue003"
CONTROL = "\ue009"


def check_minimum_size(e):
    e.reset("rectangle")
    e.drag(OX + 100, OY + 100, OX + 104, OY + 103)
    e.expect("a 4x3 drag creates nothing", e.doc()["list"] == [], repr(e.doc()["list"]))
    e.drag(OX + 100, OY + 100, OX + 104, OY + 106)
    shapes = e.doc()["list"]
    e.expect("a 4x6 drag creates a rectangle",
             len(shapes) == 1 and shapes[0]["type"] == "rectangle" and (shapes[0]["width"], shapes[0]["height"]) == (4, 6),
             repr(shapes))


def check_rectangle_pixels(e):
    e.reset("rectangle")
    e.api("annotationStyle", {"strokeColor": "#0000ff", "strokeWidth": 4, "fillColor": "transparent", "lineStyle": "solid"})
    e.drag(OX + 200, OY + 150, OX + 400, OY + 300)
    img = e.shot("rectangle")
    e.expect("rectangle stroke on the left edge", near(img.at(OX + 200, OY + 220), (0, 0, 255), 40), repr(img.at(OX + 200, OY + 220)))
    e.expect("rectangle inside untouched", near(img.at(OX + 300, OY + 220), GREY, 3), repr(img.at(OX + 300, OY + 220)))


def check_number_at_half(e):
    e.reset("number")
    e.api("annotationStyle", {"strokeColor": "#00aa00", "strokeWidth": 3})
    e.api("zoom", 0.5, 0, 0)
    e.settle()
    # image offset is (0, 0) with no padding; image pixel (400, 400) shows at (200, 200)
    e.click(200, 200)
    shapes = e.doc()["list"]
    e.expect("number radius 32 at 50 %", len(shapes) == 1 and shapes[0]["radius"] == 32 and shapes[0]["fontSize"] == 28, repr(shapes))
    img = e.shot("number-at-half")
    green = lambda c: c[1] > 130 and c[0] < 60 and c[2] < 60
    row = [x for x in range(150, 250) if green(img.at(x, 200))]
    across = (max(row) - min(row) + 1) if row else 0
    e.expect("number disc 32 px across on screen", 30 <= across <= 33, "(%d px)" % across)
    e.api("open", base64.b64encode(grey_png()).decode(), IMG_W, IMG_H)
    wait_for(lambda: e.js("return window.__editorStage.view().loaded"), what="refit")
    e.settle(200)


def check_text(e):
    e.reset("text")
    e.api("annotationStyle", {"strokeColor": "#cc0000", "fontSize": 30, "textEffect": "none"})
    e.click(OX + 100, OY + 400)
    wait_for(lambda: e.js("return document.activeElement && document.activeElement.dataset.textInputOverlay === ''"), what="the text box")
    e.type("Hello")
    e.key(ESCAPE)
    shapes = e.doc()["list"]
    e.expect("typed text created", len(shapes) == 1 and shapes[0]["type"] == "text" and shapes[0]["text"] == "Hello", repr(shapes))
    e.expect("tool back to select", e.doc()["tool"] == "select", repr(e.doc()["tool"]))
    img = e.shot("text")
    red = sum(1 for x in range(OX + 100, OX + 200) for y in range(OY + 400, OY + 440) if img.at(x, y)[0] > 150 and img.at(x, y)[1] < 80)
    e.expect("text drawn in red", red > 50, "(%d px)" % red)
    if not shapes:
        return
    e.double_click(OX + 120, OY + 418)
    wait_for(lambda: e.js("return document.activeElement && document.activeElement.dataset.textEditOverlay === ''"), what="the edit box")
    e.settle(100)
    e.type("World")
    e.key(ESCAPE)
    shapes = e.doc()["list"]
    e.expect("edited text replaced", len(shapes) == 1 and shapes[0]["text"] == "World", repr(shapes))
    e.double_click(OX + 120, OY + 418)
    wait_for(lambda: e.js("return document.activeElement && document.activeElement.dataset.textEditOverlay === ''"), what="the edit box again")
    e.settle(100)
    e.key(BACKSPACE)
    e.key(ESCAPE)
    e.expect("a blank edit deletes the text", e.doc()["list"] == [], repr(e.doc()["list"]))


def check_callout(e):
    e.reset("callout")
    e.api("annotationStyle", {"fontSize": 18, "strokeColor": "#ff0000", "strokeWidth": 3, "textEffect": "none"})
    e.drag(OX + 100, OY + 300, OX + 300, OY + 200)
    wait_for(lambda: e.js("return document.activeElement && document.activeElement.dataset.textInputOverlay === ''"), what="the callout box")
    e.type("Look here")
    e.key(ESCAPE)
    shapes = e.doc()["list"]
    ok = len(shapes) == 1 and shapes[0]["type"] == "callout"
    e.expect("callout created by a drag", ok, repr(shapes))
    if ok:
        c = shapes[0]
        e.expect("callout anchor at the press, bubble at the release",
                 (c["anchorX"], c["anchorY"], c["bubbleX"], c["bubbleY"], c["bubbleWidth"], c["bubbleHeight"]) == (100, 300, 300, 200, 200, 70),
                 repr(c))
    img = e.shot("callout")
    e.expect("bubble drawn white", near(img.at(OX + 390, OY + 260), (255, 255, 255), 12), repr(img.at(OX + 390, OY + 260)))


def check_pixelate(e):
    e.open(noise_png())
    e.reset("blur")
    e.api("annotationStyle", {"blurEffectType": "pixelate", "blurIntensity": 10})
    e.drag(OX + 100, OY + 100, OX + 300, OY + 200)
    wait_for(lambda: len(e.api("blurNodes")) == 1, what="a ready pixelate node")
    node = e.api("blurNodes")[0]
    e.expect("pixelate node ready", node.get("effectType") == "pixelate" and node.get("effectIntensity") == 10, repr(node))
    e.api("select", None)
    e.settle()
    img = e.shot("pixelate")
    uneven = 0
    for by in range(0, 100, 10):
        for bx in range(0, 200, 10):
            first = img.at(OX + 100 + bx, OY + 100 + by)
            for dx, dy in ((9, 0), (0, 9), (9, 9), (5, 5)):
                if not near(img.at(OX + 100 + bx + dx, OY + 100 + by + dy), first, 2):
                    uneven += 1
                    break
    e.expect("uniform 10-px blocks", uneven == 0, "(%d uneven blocks)" % uneven)
    outside = img.at(OX + 50, OY + 50)
    want = ((50 * 7 + 50 * 3) % 256, (50 * 13 + 50 * 29) % 256, (50 * 50) % 256)
    e.expect("outside the box untouched", near(outside, want, 2), "%r vs %r" % (outside, want))


def check_focus_blur(e):
    e.reset("focusBlur")
    e.drag(OX + 50, OY + 50, OX + 200, OY + 150)
    e.api("tool", "focusBlur")
    e.drag(OX + 500, OY + 300, OX + 700, OY + 450)
    e.api("annotationStyle", {"focusBlurIntensity": 40})
    e.api("select", None)
    e.settle(300)
    shapes = e.doc()["list"]
    e.expect("two focus regions", len(shapes) == 2 and all(s["type"] == "focusBlur" for s in shapes), repr(shapes))
    radius = e.js("const s = window.__editorStage; return s.focusBlurRadius ? s.focusBlurRadius() : null")
    e.expect("one blur strength of 40 for both", radius == 40, repr(radius))
    img = e.shot("focus-blur")
    sharp = lambda x, y: ((x * 7 + y * 3) % 256, (x * 13 + y * 29) % 256, (x * y) % 256)
    for name, (x, y) in {"first": (120, 100), "second": (600, 380)}.items():
        e.expect("inside the %s region sharp" % name, near(img.at(OX + x, OY + y), sharp(x, y), 2), repr(img.at(OX + x, OY + y)))
    blurred = sum(0 if near(img.at(OX + x, OY + y), sharp(x, y), 8) else 1 for x in range(300, 400, 7) for y in range(200, 260, 7))
    e.expect("outside the regions blurred", blurred > 100, "(%d changed samples)" % blurred)


def check_every_kind(e):
    e.open(grey_png())
    e.api("clearAnnotations")
    e.api("annotationStyle", {"strokeColor": "#ff0000", "strokeWidth": 4, "fontSize": 24, "textEffect": "stroke"})
    for tool, (x0, y0, x1, y1) in [("rectangle", (30, 30, 150, 110)), ("ellipse", (180, 30, 300, 110)), ("line", (330, 40, 450, 100)),
                                   ("arrow", (480, 40, 600, 100)), ("freehand", (630, 40, 750, 100)), ("highlighter", (780, 60, 920, 70)),
                                   ("spotlight", (30, 160, 150, 260)), ("blur", (180, 160, 300, 260)), ("focusBlur", (330, 160, 450, 260))]:
        e.api("tool", tool)
        e.drag(OX + x0, OY + y0, OX + x1, OY + y1)
    e.api("tool", "number")
    e.click(OX + 520, OY + 200)
    e.api("tool", "text")
    e.click(OX + 620, OY + 180)
    wait_for(lambda: e.js("return document.activeElement && document.activeElement.dataset.textInputOverlay === ''"), what="text box")
    e.type("Text")
    e.key(ESCAPE)
    e.api("tool", "callout")
    e.drag(OX + 760, OY + 300, OX + 700, OY + 380)
    wait_for(lambda: e.js("return document.activeElement && document.activeElement.dataset.textInputOverlay === ''"), what="callout box")
    e.type("Callout")
    e.key(ESCAPE)
    kinds = sorted(a["type"] for a in e.doc()["list"])
    e.expect("one of each kind", kinds == sorted(["rectangle", "ellipse", "line", "arrow", "freehand", "highlighter", "spotlight", "blur",
                                                  "focusBlur", "number", "text", "callout"]), repr(kinds))
    e.shot("every-kind")
    e.click(OX + 90, OY + 30)
    e.expect("a click on the rectangle's edge selects it", e.doc()["selectedId"] is not None, repr(e.doc()["selectedId"]))
    e.shot("every-kind-selected")


def main():
    url = fixture_url()
    with App() as app:
        open_stage_fixture(app, url)
        e = Editor(app)
        e.api("background", {"type": "solid", "solidColor": "#3366cc", "paddingPercent": 0, "borderWidth": 0, "shadowBlur": 0,
                             "cornerRadius": 0, "autoBalance": False})
        e.open(grey_png())
        for check in (check_minimum_size, check_rectangle_pixels, check_number_at_half, check_text, check_callout,
                      check_pixelate, check_focus_blur, check_every_kind):
            try:
                check(e)
            except Exception as exc:  # one broken check must not hide the others
                e.failures.append("%s raised %r" % (check.__name__, exc))
    if e.failures:
        print("\n".join(e.failures), file=sys.stderr)
        return 1
    print("annotation tools: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The editor on the real main page, driven by real X input.

A synthetic capture is pasted into the main window; then, with xdotool
pointer and key events: a tool key, a colour from the settings bar, a
rectangle drawn, undone and redone with the keys, dragged to a new place,
resized by its frame and deleted. Results are read back from the persisted tool settings, the
stage's nodes and screenshots of the page.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from app import App, ROOT, wait_for  # noqa: E402
from main_page import first_paste, xdotool  # noqa: E402
from pixels import Rgb, encode_png, near  # noqa: E402
from stage_fixture import page_origin, redraw_difference, window_of_size  # noqa: E402

SHOTS = os.path.join(ROOT, "build", "screenshots", "editor-main-page")
WIN_W, WIN_H = 1500, 950  # a size no other window of the display has
IMG_W, IMG_H = 960, 540
GREY = (200, 200, 200)
GREEN = (0, 204, 0)
BOX = (100, 100, 400, 300)  # image pixels: left, top, right, bottom

_STAGE = "const stage = window.Konva.stages.find((s) => s.container().closest('[data-editor-canvas]'));"

# Page coordinates of image pixel (x, y).
IMAGE_POINT = _STAGE + """
const p = stage.findOne('.annotation-layer').getAbsoluteTransform().point({x: arguments[0], y: arguments[1]});
const box = stage.container().getBoundingClientRect();
return [box.left + p.x, box.top + p.y];
"""

# The rectangles among the annotations and the stage's layer count.
SHAPES = _STAGE + """
const ids = new Set();
const list = stage.find((n) => n.id() && n.getClassName() === 'Rect' && n.getParent() && n.getParent().name() === 'annotation-root')
  .map((n) => ({id: n.id(), x: Math.round(n.x()), y: Math.round(n.y()), width: Math.round(n.width()), height: Math.round(n.height()),
                stroke: n.stroke()}));
return {list, layers: stage.getLayers().length};
"""

ANNOTATION_LAYER = "window.Konva.stages.find((s) => s.container().closest('[data-editor-canvas]')).findOne('.annotation-layer')"
PERSISTED = "return (JSON.parse(localStorage.getItem('quorvane-annotation-settings') || '{}').state || {})[arguments[0]];"


class MainEditor:
    def __init__(self, app):
        self.app, self.failures, self.n = app, [], 0
        self.window = self.origin = None

    def js(self, body, *args):
        return self.app.session.execute(body, *args)

    def expect(self, what, ok, detail=""):
        if not ok:
            self.failures.append("%s %s" % (what, detail))

    def settle(self, ms=150):
        self.app.session.execute_async(
            "const done = arguments[arguments.length - 1];"
            "setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), %d);" % ms)

    def shot(self, name):
        self.n += 1
        path = os.path.join(SHOTS, "%02d-%s.png" % (self.n, name))
        self.app.session.screenshot(path)
        print(path)
        return Rgb(path)

    def find_window(self):
        self.app.session.cmd("POST", "/window/rect", {"x": 0, "y": 0, "width": WIN_W, "height": WIN_H})
        self.window = wait_for(lambda: window_of_size(WIN_W, WIN_H), 30, what="the main window at its new size")
        xdotool("windowraise", self.window)
        inside = wait_for(lambda: page_origin(self.js, self.window), 30, what="the page origin in the window")
        corner = re.search(r"Position: (-?\d+),(-?\d+)", subprocess.run(
            ["xdotool", "getwindowgeometry", self.window], check=True, capture_output=True, text=True).stdout)
        # Screen coordinates: button events after moves relative to a window can be held back.
        self.origin = (inside[0] + int(corner.group(1)), inside[1] + int(corner.group(2)))

    def point(self, x, y):
        """Page coordinates (rounded) of image pixel (x, y)."""
        return [int(round(v)) for v in self.js(IMAGE_POINT, x, y)]

    def pointer_at(self, page):
        """Raises the window and moves the pointer to a page point until the page has seen it arrive."""
        def arrived():
            xdotool("windowraise", self.window)
            self.js("window.__lastMove = null")
            xdotool("mousemove", str(self.origin[0] + page[0] + 1), str(self.origin[1] + page[1]))
            xdotool("mousemove", str(self.origin[0] + page[0]), str(self.origin[1] + page[1]))
            try:
                return wait_for(lambda: self.js("return window.__lastMove"), 5, what="a pointer move") == list(page)
            except AssertionError:
                return False
        wait_for(arrived, 60, what="the pointer at %r" % (page,))

    def click(self, page):
        self.pointer_at(page)
        xdotool("click", "1")
        self.settle()

    def drag(self, start, end, steps=8):
        """A press at `start`, moves, a release at `end` (page points), each button event seen by the page."""
        self.pointer_at(start)
        self.button("mousedown")
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            xdotool("mousemove", str(self.origin[0] + x), str(self.origin[1] + y))
        wait_for(lambda: self.js("return window.__lastMove") == list(end), 30, what="the pointer at the drag's end")
        self.button("mouseup")
        self.settle()

    def button(self, action):
        seen = self.js("return window.__buttons || 0")
        xdotool(action, "1")
        wait_for(lambda: self.js("return window.__buttons || 0") > seen, 30, what="the %s in the page" % action)

    def key(self, name):
        xdotool("key", name)

    def shapes(self):
        return self.js(SHAPES)


def colour_near(img, page, want, tolerance, reach=2):
    """Whether a pixel within `reach` of the page point has the colour (strokes are a few pixels wide)."""
    return any(near(img.at(page[0] + dx, page[1] + dy), want, tolerance)
               for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))


def check_tool_key_and_colour(e):
    e.pointer_at(e.point(IMG_W // 2, IMG_H // 2))
    e.key("r")
    wait_for(lambda: e.js(PERSISTED, "currentTool") == "rectangle", 30, what="the rectangle tool after R")
    wait_for(lambda: e.js("return !!document.querySelector('[data-toolbar] [data-section=\"color\"]')"), 30,
             what="the colour section of the settings bar")
    swatch = e.js("const b = [...document.querySelectorAll('[data-toolbar] [data-section=\"color\"] button')]"
                  ".find((el) => el.style.background.replace(/ /g, '') === 'rgb(0,204,0)');"
                  "const r = b.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];")
    e.click(swatch)
    wait_for(lambda: e.js(PERSISTED, "strokeColor") == "#00cc00", 30, what="the green stroke chosen in the settings bar")


def check_draw_undo_redo(e):
    left, top, right, bottom = BOX
    e.drag(e.point(left, top), e.point(right, bottom))
    made = wait_for(lambda: e.shapes()["list"], 30, what="the drawn rectangle")
    e.expect("one green rectangle of the dragged size",
             len(made) == 1 and made[0]["stroke"] == "#00cc00" and abs(made[0]["width"] - (right - left)) <= 2
             and abs(made[0]["height"] - (bottom - top)) <= 2, repr(made))
    img = e.shot("rectangle")
    edge, inside = e.point(left, (top + bottom) // 2), e.point((left + right) // 2, (top + bottom) // 2)
    e.expect("the rectangle's left edge drawn green", colour_near(img, edge, GREEN, 60), repr(img.at(*edge)))
    e.expect("its inside shows the capture", near(img.at(*inside), GREY, 3), repr(img.at(*inside)))

    e.key("ctrl+z")
    wait_for(lambda: not e.shapes()["list"], 30, what="the rectangle undone by Ctrl+Z")
    e.settle()
    img = e.shot("undone")
    e.expect("after the undo the edge shows the capture", near(img.at(*edge), GREY, 3), repr(img.at(*edge)))
    e.key("ctrl+y")
    wait_for(lambda: e.shapes()["list"], 30, what="the rectangle redone by Ctrl+Y")


def check_drag_and_delete(e):
    e.key("v")
    wait_for(lambda: e.js(PERSISTED, "currentTool") == "select", 30, what="the select tool after V")
    layers = e.shapes()["layers"]
    left, top, right, bottom = BOX
    before = e.shapes()["list"][0]
    e.drag(e.point(250, 200), e.point(400, 250), steps=12)
    moved = wait_for(lambda: [s for s in e.shapes()["list"] if s["x"] != before["x"]], 30, what="the rectangle moved")
    # within a pixel of the screen at the fitted scale
    e.expect("the rectangle moved with the pointer", moved and abs(moved[0]["x"] - (left + 150)) <= 3
             and abs(moved[0]["y"] - (top + 50)) <= 3, repr(moved))
    redrawn = redraw_difference(e.app.session, ANNOTATION_LAYER)
    e.expect("after the drag the stage has its layers of before and its annotations look as freshly drawn",
             redrawn["layers"] == layers and redrawn["changed"] == 0, "%r (%d layers before)" % (redrawn, layers))
    img = e.shot("dragged")
    old_edge, new_edge = e.point(left, (top + bottom) // 2), e.point(left + 150, (top + bottom) // 2 + 50)
    e.expect("the old place shows the capture again", near(img.at(*old_edge), GREY, 3), repr(img.at(*old_edge)))
    e.expect("the new place has the green edge", colour_near(img, new_edge, GREEN, 60), repr(img.at(*new_edge)))

    e.click(e.point(left + 150 + 60, top + 50 + 60))
    wait_for(lambda: e.js(_STAGE + "return stage.findOne('.annotation-transformer').nodes().length") == 1, 30,
             what="the rectangle selected by a click")
    # a resize by the frame's bottom-right handle is lifted like a drag
    corner = (left + 150 + (right - left), top + 50 + (bottom - top))
    e.drag(e.point(*corner), e.point(corner[0] + 60, corner[1] + 40))
    grown = wait_for(lambda: [s for s in e.shapes()["list"] if s["width"] != right - left], 30, what="the rectangle resized")
    e.expect("the handle grew the rectangle by what it moved", grown and abs(grown[0]["width"] - (right - left + 60)) <= 3
             and abs(grown[0]["height"] - (bottom - top + 40)) <= 3, repr(grown))
    redrawn = redraw_difference(e.app.session, ANNOTATION_LAYER)
    e.expect("after the resize the stage has its layers of before and its annotations look as freshly drawn",
             redrawn["layers"] == layers and redrawn["changed"] == 0, "%r (%d layers before)" % (redrawn, layers))
    e.shot("resized")
    e.key("Delete")
    wait_for(lambda: not e.shapes()["list"], 30, what="the rectangle deleted by Delete")
    e.settle()
    img = e.shot("deleted")
    e.expect("after Delete the capture shows where it was", near(img.at(*new_edge), GREY, 3), repr(img.at(*new_edge)))


def main():
    os.makedirs(SHOTS, exist_ok=True)
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"empty-state\"]');"), 60, what="empty state")
        e = MainEditor(app)
        # counts the page's button events, so presses and releases are not sent blind
        e.js("if (!window.__buttonsCounted) { window.__buttonsCounted = true;"
             "for (const t of ['mousedown', 'mouseup']) addEventListener(t, () => window.__buttons = (window.__buttons || 0) + 1, true); }")
        first_paste(app, encode_png(IMG_W, IMG_H, lambda x, y: GREY))
        e.find_window()
        e.settle(400)  # the fit after the window's new size
        for check in (check_tool_key_and_colour, check_draw_undo_redo, check_drag_and_delete):
            try:
                check(e)
            except Exception as exc:  # one broken check must not hide the others
                e.failures.append("%s raised %r" % (check.__name__, exc))
                break
    if e.failures:
        print("\n".join(e.failures), file=sys.stderr)
        return 1
    print("editor on the main page: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

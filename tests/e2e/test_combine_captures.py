#!/usr/bin/env python3
"""Three captures pasted into the real main page, collected in the Export
panel and combined: the editor's new image is the 2x2 grid of 1624x1224, each
capture centred in its cell at its own size and white gaps at the seams.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from app import App, ROOT, wait_for  # noqa: E402
from main_page import editor_image, first_paste, paste_png  # noqa: E402
from pixels import near  # noqa: E402
from stage_checks import solid_png  # noqa: E402

SHOTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(ROOT, "build", "screenshots", "combine"))


class Failures(list):
    def expect(self, what, ok, detail=""):
        if not ok:
            self.append("%s %s" % (what, detail))


COMBINED = [("red", (220, 40, 40), 800, 600), ("green", (40, 180, 70), 400, 300), ("blue", (40, 70, 210), 800, 600)]
WHITE = (255, 255, 255)


def collected(app):
    return app.js("const h = document.querySelector('[data-testid=\"combine-section\"] h4');"
                  "return h ? h.innerText : '';")


def check_combine(app, f):
    app.switch_to_label("main")
    app.wait_loaded()
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"canvas-box\"]');"), 20, what="the canvas box")
    previous = None
    for n, (_, colour, w, h) in enumerate(COMBINED, 1):
        png = solid_png(w, h, colour)
        previous = paste_png(app, png, previous, timeout=30) if previous else first_paste(app, png)
        wait_for(lambda: app.js("const b = document.querySelector('[data-testid=\"combine-add\"]'); return b && !b.disabled;"),
                 15, what="the Add button")
        app.js("document.querySelector('[data-testid=\"combine-add\"]').click();")
        wait_for(lambda: collected(app).endswith("%d/12" % n), 10, what="%d captures collected" % n)
    app.js("document.querySelector('[data-testid=\"combine-create\"]').click();")
    # The merged picture replaces the last capture; wait for its size, not just for another URL.
    merged = wait_for(lambda: (lambda m: m if (m["width"], m["height"]) == (1624, 1224) else None)(
        editor_image(app, 0, 0, previous)), 40, what="the combined image in the editor")
    f.expect("combined size", (merged["width"], merged["height"]) == (1624, 1224), merged)
    red, green, blue = (c[1] for c in COMBINED)
    # (x, y, colour): cell edges against the 24 px gaps, the small capture centred at 1024,150, the empty fourth cell.
    points = [(0, 0, red), (799, 599, red), (800, 300, WHITE), (823, 300, WHITE), (824, 0, WHITE),
              (1023, 150, WHITE), (1024, 150, green), (1423, 449, green), (1424, 449, WHITE), (1024, 450, WHITE),
              (1623, 599, WHITE), (400, 600, WHITE), (400, 623, WHITE), (0, 624, blue), (799, 1223, blue),
              (800, 1000, WHITE), (1200, 900, WHITE)]
    seen = [editor_image(app, x, y)["rgb"] for x, y, _ in points]
    for (x, y, want), got in zip(points, seen):
        f.expect("combined pixel at %d,%d" % (x, y), near(got, want), (got, want))
    app.session.screenshot(os.path.join(SHOTS, "combined-in-editor.png"))
    print("combine: three captures merged into %dx%d" % (merged["width"], merged["height"]))


def main():
    os.makedirs(SHOTS, exist_ok=True)
    f = Failures()
    with App() as app:
        check_combine(app, f)
    if f:
        print("FAILED:\n  " + "\n  ".join(f))
        return 1
    print("combine: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

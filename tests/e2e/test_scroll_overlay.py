"""A scrolling capture the way a user makes one, on two monitors: the
shortcut opens the region overlays, a drag on the second monitor picks the
view of a seeded-noise page, the toolbar and the border stand around it and
show in a grab of the whole screen, xdotool scrolls the page, the toolbar's
Stop ends it and the editor receives the stitched image: the page's rows
pixel for pixel (an odd step, matched at half size). Run with and without
a window manager and compositor."""

import base64
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for  # noqa: E402
from main_page import ok, select_on_overlays, window_rects, xdotool  # noqa: E402
from scroll_checks import NoisePage, check_rows, wait_chrome_on_screen  # noqa: E402

SHOTS = os.environ.get("QUORVANE_SCREENSHOTS", os.path.join(os.environ["HOME"], "screenshots"))
# The page's view on the second monitor, in desktop pixels: the region dragged.
REGION = (2200, 160, 880, 420)
STEP = 37

# The editor's image as base64 PNG, once it is no longer `arguments[0]`.
_EDITOR_PNG = """
const [previous, done] = arguments;
const url = document.querySelector('[data-editor-canvas]')?.dataset.imageUrl;
if (!url || url === previous) return done(null);
fetch(url).then((r) => r.arrayBuffer()).then((buffer) => {
  const bytes = new Uint8Array(buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  done({url, png: btoa(text)});
}, () => done(null));
"""


def chrome_places():
    x, y, w, h = REGION
    toolbar = (x + w // 2 - 200, y + h + 12, 400, 52)
    bars = [(x - 2, y - 2, w + 4, 2), (x - 2, y + h, w + 4, 2), (x - 2, y, 2, h), (x + w, y, 2, h)]
    return toolbar, bars


def run(app, env):
    app.switch_to_label("main")
    before = app.js("return document.querySelector('[data-editor-canvas]')?.dataset.imageUrl ?? null;")
    app.record("overlay-window-ready")
    x, y, w, h = REGION
    page = NoisePage(seed=STEP, width=w, rows=1800, view=h, step=STEP, x=x, y=y)
    try:
        xdotool("mousemove", "2000", "900")
        xdotool("key", "ctrl+shift+s")
        select_on_overlays(app, REGION)
        wait_for(lambda: "scrolling-toolbar" in app.labels() or None, 20, what="the scrolling toolbar")
        toolbar, bars = chrome_places()
        wanted = {toolbar, *bars}
        try:
            wait_for(lambda: wanted <= window_rects(env) or None, 10, what="toolbar and border at their places")
        except AssertionError:
            print("missing", sorted(wanted - window_rects(env)))
            raise
        os.makedirs(SHOTS, exist_ok=True)
        name = "scroll-overlay%s.png" % ("-composited" if os.environ.get("QUORVANE_E2E_COMPOSITOR") else "")
        surface, share = wait_chrome_on_screen(app, env, os.path.join(SHOTS, name), "scrolling-toolbar", toolbar, bars,
                                               round_ends=True)
        print("chrome on screen: border red, toolbar surface %s over %d%% of its middle" % (surface, share * 100))

        app.switch_to_label("main")
        wait_for(lambda: ok(app.invoke("get_scroll_capture_status")).get("unique_frames", 0) >= 1 or None, 10,
                 what="the first frame")
        xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        page.scroll(env, 12)
        rows = page.top + page.view

        app.switch_to_label("scrolling-toolbar")
        app.js("document.querySelector('button.toolbar-btn-stop').click();")
        app.switch_to_label("main")
        found = wait_for(lambda: app.session.execute_async(_EDITOR_PNG, before), 60, what="the stitched image")
        check_rows(page, base64.b64decode(found["png"]), rows)
        wait_for(lambda: "scrolling-toolbar" not in app.labels() or None, 10, what="the toolbar closed")
        wait_for(lambda: not any(label.startswith("recording-border") for label in app.labels()) or None, 10,
                 what="the border closed")
        wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")
        print("stitched via the overlay on monitor 2: %d rows of %d px, equal to the page" % (rows, w))
    finally:
        page.close()


def main():
    env = dict(os.environ)
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        wait_for(lambda: ok(app.invoke("plugin:window|is_visible")) is True, 30, what="main shown")
        run(app, env)


if __name__ == "__main__":
    main()

"""The editor-stage fixture page, built as one file and opened in a new window of the app."""
import base64
import os
import subprocess
import tempfile

from app import ROOT, wait_for
from pixels import Rgb

WEB = os.path.join(ROOT, "web")


def fixture_url(entry="editor-stage"):
    page = os.path.join(tempfile.mkdtemp(prefix="stage-fixture-"), "stage.html")
    subprocess.run(["node", os.path.join(WEB, "scripts", "editor-fixture-page.mjs"), entry, page],
                   cwd=WEB, check=True, stdout=subprocess.DEVNULL)
    with open(page, "rb") as f:
        return "data:text/html;charset=utf-8;base64," + base64.b64encode(f.read()).decode()


def open_stage_fixture(app, url, ready="__editorStage"):
    """A 1440x900 window of the running app showing the fixture, ready to steer."""
    new_fixture_window(app)
    load_fixture(app, url, ready)


def new_fixture_window(app):
    """A new 1440x900 window of the running app, current in the session."""
    handle = app.session.cmd("POST", "/window/new", {"type": "window"})["handle"]
    app.session.switch_to(handle)
    app.session.cmd("POST", "/window/rect", {"width": 1440, "height": 900})


def load_fixture(app, url, ready="__editorStage"):
    """(Re)loads a fixture page in the current window; `ready` names the object it installs when ready."""
    app.session.cmd("POST", "/url", {"url": url}, timeout=180)  # a page of some MB, on a busy machine
    wait_for(lambda: app.js("return document.body.dataset.ready === '1' && !!window[arguments[0]]", ready),
             what="the fixture page")


class Checks:
    """Runs checks on the fixture: script calls, numbered screenshots and collected failures."""

    def __init__(self, app, shots):
        self.app, self.shots, self.failures, self.n = app, shots, [], 0
        os.makedirs(shots, exist_ok=True)

    def js(self, body, *args):
        return self.app.session.execute(body, *args)

    def shot(self, name):
        self.n += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.n, name))
        self.app.session.screenshot(path)
        print(path)
        return Rgb(path)

    def expect(self, what, ok, detail=""):
        if not ok:
            self.failures.append("%s %s" % (what, detail))


def window_of_size(width, height):
    """The visible, named top-level window of that size (the one a page was opened in), or None.
    Unnamed ones are not the app's: at full-screen size the display has one of its own."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True, text=True).stdout.split()
    for wid in ids:
        named = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout.strip()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", wid], capture_output=True, text=True).stdout
        if named and "%dx%d" % (width, height) in geometry:
            return wid
    return None


_TRACK_MOVES = ("window.__lastMove = null; if (!window.__movesTracked) { window.__movesTracked = true;"
                "document.addEventListener('mousemove', (ev) => window.__lastMove = [ev.clientX, ev.clientY], true); }")


def page_origin(js, window):
    """Where page (0, 0) lies in the X window, from two real pointer moves that must agree (a stray
    synthetic move can be the last one seen, so one sample is not enough); None while they differ."""
    js(_TRACK_MOVES)
    seen = []
    for x, y in ((300, 300), (341, 322)):
        js("window.__lastMove = null")
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], check=True)
        move = wait_for(lambda: js("return window.__lastMove"), what="a pointer move")
        seen.append((x - move[0], y - move[1]))
    return seen[0] if seen[0] == seen[1] else None


_REDRAWN = """
const done = arguments[0];
requestAnimationFrame(() => requestAnimationFrame(() => {
  const layer = LAYER;
  const canvas = layer.getCanvas()._canvas;
  const read = () => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const shown = read();
  layer.draw();
  const fresh = read();
  let changed = 0;
  for (let i = 0; i < shown.length; i++) if (shown[i] !== fresh[i]) changed++;
  done({changed, layers: layer.getStage().getLayers().length});
}));
"""


def redraw_difference(session, layer_js):
    """Two frames on, how many bytes of a stage layer (the JS expression `layer_js`) change when it is
    drawn again from scratch, and how many layers the stage has: after a gesture, none and as many as
    before show that it left nothing behind."""
    return session.execute_async(_REDRAWN.replace("LAYER", layer_js))

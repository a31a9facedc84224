#!@QV_BENCH_PYTHON@
"""Time from calling show_overlay_window_all_monitors for a held capture until
every overlay is painted and shown, on two 1920x1080 monitors (Xorg dummy
driver, openbox), with a screen-like picture on the desktop.

"Cold" is the first start-up after the application started (a fresh app per
sample); "warm" repeats start-ups in one running app, OVERLAY_BENCH_PAUSE
seconds apart (default 0). Back to back, a start-up may find the spare overlay
windows of the last one not yet made again and build fresh ones, which shows
as "page load"; a pause of a few seconds measures a start-up that finds them. Each sample is split by
the moments both sides leave: the main page hears "overlay-activate" after each
window is built, and the overlay pages mark their own timeline (activate,
image requested, received, decoded, committed, shown). Prints medians.

The split follows the overlay that was shown last, from the call to that
overlay shown, so that in every sample the parts add up to "all shown":

  capture        call -> first window being built (hide, leftover check,
                 the monitor capture and its PNG encoding)
  windows        -> this overlay's window built (the windows before it and
                 its own; each takes the gap between the two "overlay-activate"
                 events)
  page load      -> its page script running (a fresh page's load, or a spare
                 page hearing "overlay-activate")
  continuation   -> its capture continuation answered, image asked for
  image          -> the frozen image's data URL received
  decode         -> image decoded and set
  commit         -> the page shows it, still in its hidden window
  show           -> window shown and focused, two frames later: the moment it
                 is on the screen

  all shown      the sum of the above: the start-up as the user sees it
  ready heard    all shown -> the main page hears the last "overlay-window-ready"
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "lib"))
from app import App, wait_for  # noqa: E402

COLD = int(os.environ.get("OVERLAY_BENCH_COLD", "3"))
WARM = int(os.environ.get("OVERLAY_BENCH_WARM", "10"))
PAUSE = float(os.environ.get("OVERLAY_BENCH_PAUSE", "0"))
INNER = "QUORVANE_OVERLAY_BENCH_DISPLAY"
LABELS = ("region-overlay-0", "region-overlay-1")

RUN = """
const [continuation, done] = arguments;
const q = window.__QUORVANE__;
const now = () => performance.timeOrigin + performance.now();
const activates = [], readies = [];
let t0 = 0, answered = false, offs = [];
const finish = (r) => { offs.forEach((off) => off()); done(r); };
const check = () => { if (answered && readies.length >= 2) finish({t0, t1: Math.max(...readies), activates}); };
Promise.all([
  q.listen("overlay-activate", () => activates.push(now())),
  q.listen("overlay-window-ready", () => { readies.push(now()); check(); }),
]).then((o) => {
  offs = o;
  t0 = now();
  q.invoke("show_overlay_window_all_monitors", {continuation}).then(
    () => { answered = true; check(); },
    (e) => finish({error: String(e)}));
});
"""
MARKS = """
const names = ["activate", "image-requested", "image-received", "image-decoded", "committed", "shown"];
const out = {origin: performance.timeOrigin};
for (const n of names) {
  const m = performance.getEntriesByName("overlay:" + n).pop();
  out[n] = m ? performance.timeOrigin + m.startTime : null;
}
return out;
"""


def ok(answer):
    status, value = answer
    if status != "ok":
        raise RuntimeError(value)
    return value


def desktop_picture(tmp):
    """Soft colour fields like a screen's (not noise), one per monitor."""
    path = os.path.join(tmp, "desktop.png")
    subprocess.run(["convert", "-size", "480x135", "plasma:fractal", "-resize", "3840x1080!", "-posterize", "32", path],
                   check=True)
    subprocess.run(["display", "-window", "root", path], stderr=subprocess.DEVNULL)
    return path


def sample(app):
    time.sleep(PAUSE)
    app.switch_to_label("main")
    request_id = str(uuid.uuid4())
    lease = ok(app.invoke("acquire_capture", {"requestId": request_id, "action": "region"}))["lease"]
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"}))
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "selecting"}))
    continuation = {"requestId": lease["requestId"], "sessionId": lease["sessionId"], "action": "region"}
    run = app.session.execute_async(RUN, continuation, timeout=60)
    if "error" in run:
        raise RuntimeError(run["error"])
    pages = {}
    for label in LABELS:
        app.switch_to_label(label)
        pages[label] = app.js(MARKS)
    app.switch_to_label("main")
    if ok(app.invoke("close_overlay_capture", {"continuation": continuation})) is not True:
        raise RuntimeError("overlays not closed")
    ok(app.invoke("cancel_capture", {"requestId": request_id}))
    wait_for(lambda: not any(l.startswith("region-overlay") for l in app.labels()) or None, 20, what="overlays gone")
    return split(run, pages)


def split(run, pages):
    t0, t1, acts = run["t0"], run["t1"], sorted(run["activates"])
    if len(acts) != 2 or any(v is None for p in pages.values() for v in p.values()):
        raise RuntimeError("incomplete timeline: %r %r" % (run, pages))
    build = acts[1] - acts[0]
    building = acts[0] - build
    # The overlay on the screen last decides the start-up's length.
    index, last = max(enumerate(LABELS), key=lambda il: pages[il[1]]["shown"])
    p = pages[last]
    chain = [
        ("capture", t0, building),
        ("windows", building, acts[index]),
        ("page load", acts[index], p["activate"]),
        ("continuation", p["activate"], p["image-requested"]),
        ("image", p["image-requested"], p["image-received"]),
        ("decode", p["image-received"], p["image-decoded"]),
        ("commit", p["image-decoded"], p["committed"]),
        ("show", p["committed"], p["shown"]),
    ]
    out = {name: b - a for name, a, b in chain}
    out["all shown"] = p["shown"] - t0
    out["ready heard"] = t1 - p["shown"]
    return out


def table(rows):
    keys = list(rows[0].keys())
    return {k: statistics.median(r[k] for r in rows) for k in keys}


def main():
    if os.environ.get(INNER) != "1":
        # Two monitors and a window manager need their own display.
        env = dict(os.environ, **{INNER: "1"})
        return subprocess.call([os.path.join(SOURCE, "tests", "e2e", "lib", "headless-run"), "--monitors", "2",
                                "--wm", "--", sys.executable, os.path.abspath(__file__)], env=env)
    tmp = tempfile.mkdtemp(prefix="overlay-bench-")
    picture = desktop_picture(tmp)
    cold, warm = [], []
    for i in range(COLD):
        with App(binary=BINARY) as app:
            app.switch_to_label("main")
            app.wait_loaded()
            cold.append(sample(app))
            if i == COLD - 1:
                sample(app)
                warm = [sample(app) for _ in range(WARM)]
    c, w = table(cold), table(warm)
    print("overlay start-up on two 1920x1080 monitors, desktop picture %d KB as PNG" % (os.path.getsize(picture) // 1024))
    print("%-14s %10s %10s" % ("median (ms)", "cold", "warm"))
    for k in c:
        print("%-14s %10.1f %10.1f" % (k, c[k], w[k]))
    print("each sample's parts add up to its \"all shown\"; %g s between warm samples; load average %s"
          % (PAUSE, open("/proc/loadavg").read().split()[:3]))
    print("aim: all shown under 200 ms warm")
    return 0


if __name__ == "__main__":
    sys.exit(main())

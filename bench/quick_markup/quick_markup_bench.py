#!@QV_BENCH_PYTHON@
"""Quick markup latency on one monitor of 1920x1080 and of 3840x2160 (Xvfb,
openbox), warm (one running app, the first samples dropped), with a
screen-like picture on the desktop:

  promotion   mouse-up of the drag on the overlay -> the editor painted in the
              same window (two animation frames after the frozen image loaded)
  copy        Enter in the editor -> the clipboard helper reported the image
              held on the clipboard (the core's trace line at that moment)

The crop is the middle of the screen less a twelfth on each side, so the copy
encodes and hands over most of a screen. Each is split by the moments the page
marks and the core traces:

  select        mouse-up -> the page asks for the promotion
  promote call  the command's round trip (decode, install, closing the other
                overlays, focus, the reply with the PNG)
  mount         request -> the editor mounted, when it was not built ahead
                (0: it was built out of sight as the overlay showed, and the
                selection only moved its crop)
  paint         reply -> editor painted
    frames      reply, canvas mounted and picture ready, whichever is last
                -> painted (two frames)
  render+install Enter -> the copy command starts (annotated PNG rendered,
                claimed and installed in the session)
    begin call, render, install call   of which the page's spans (the
                picture is drawn while the claim travels, so the begin call
                holds the render)
      draw, pixels, deflate   the render's layers drawn into one canvas,
                its pixels read, and the fast encoder's PNG
  clipboard     copy command -> image held (helper child, check, owner)

Prints medians in milliseconds next to the aims: promotion 250 ms and copy
400 ms at 1080p, 2.5 times that at 4K.
"""
import json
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
from app import App, support_trace_lines, wait_for  # noqa: E402

WARMUP = int(os.environ.get("QUICK_MARKUP_BENCH_WARMUP", "2"))
SAMPLES = int(os.environ.get("QUICK_MARKUP_BENCH_SAMPLES", "8"))
INNER = "QUORVANE_QUICK_MARKUP_BENCH_SIZE"
SIZES = ((1920, 1080), (3840, 2160))
AIMS = {1080: (250, 400)}
OVERLAY = "region-overlay-0"

PAGE_CLOCK = """
window.__bench = {};
const now = () => performance.timeOrigin + performance.now();
window.addEventListener("mouseup", () => { window.__bench.up = now(); }, true);
window.addEventListener("keydown", (e) => {
  if (e.key === "Enter") localStorage.setItem("quick-markup-bench-enter", String(now()));
}, true);
// The copy's spans outlive the window that records them only in storage.
localStorage.removeItem("quick-markup-bench-spans");
new PerformanceObserver((list) => {
  const spans = JSON.parse(localStorage.getItem("quick-markup-bench-spans") || "{}");
  for (const e of list.getEntries())
    if (e.name.startsWith("quorvane:quick-markup:")) spans[e.name.slice(22)] = e.duration;
    else if (e.name.startsWith("quorvane:export:")) spans["export:" + e.name.slice(16)] = e.duration;
  localStorage.setItem("quick-markup-bench-spans", JSON.stringify(spans));
}).observe({ type: "measure" });
return true;
"""
MARKS = """
const at = (n) => { const m = performance.getEntriesByName(n).pop(); return m ? performance.timeOrigin + m.startTime : null; };
return {up: window.__bench && window.__bench.up, requested: at("overlay:promotion-requested"),
        answered: at("overlay:promotion-answered"), mounted: at("quick-markup:mounted"),
        shown: at("quick-markup:picture-ready"), painted: at("quick-markup:painted")};
"""


def ok(answer):
    status, value = answer
    if status != "ok":
        raise RuntimeError(value)
    return value


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def desktop_picture(tmp, w, h):
    """Soft colour fields like a screen's (not noise)."""
    path = os.path.join(tmp, "desktop.png")
    subprocess.run(["convert", "-size", "%dx%d" % (w // 4, h // 4), "plasma:fractal", "-resize", "%dx%d!" % (w, h),
                    "-posterize", "32", path], check=True)
    subprocess.run(["display", "-window", "root", path], stderr=subprocess.DEVNULL)
    return path


def trace_time(event, after):
    lines = [l for l in support_trace_lines() if len(l) > 3 and l[3] == event and int(l[0]) >= after]
    return int(lines[-1][0]) if lines else None


def open_overlay(app):
    app.switch_to_label("main")
    request_id = str(uuid.uuid4())
    lease = ok(app.invoke("acquire_capture", {"requestId": request_id, "action": "markup"}))["lease"]
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"}))
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "selecting"}))
    continuation = {"requestId": request_id, "sessionId": lease["sessionId"], "action": "markup"}
    app.record("overlay-window-ready")
    ok(app.invoke("show_overlay_window_all_monitors", {"continuation": continuation}))
    wait_for(lambda: app.recorded("overlay-window-ready") or None, 30, what="the overlay ready")
    app.switch_to_label(OVERLAY)
    app.js(PAGE_CLOCK)


def sample(app, w, h):
    open_overlay(app)
    mx, my = w // 12, h // 12
    xdotool("mousemove", str(mx), str(my))
    xdotool("mousedown", "1")
    for i in range(1, 5):
        xdotool("mousemove", str(mx + (w - 3 * mx) * i // 4), str(my + (h - 3 * my) * i // 4))
    xdotool("mousemove", str(w - mx), str(h - my))
    xdotool("mouseup", "1")
    marks = wait_for(lambda: (lambda m: m if m["painted"] else None)(app.js(MARKS)), 90, step=0.05,
                     what="the editor painted")
    started = int(time.time() * 1000) - 1
    xdotool("key", "Return")
    wait_for(lambda: not any(l.startswith("region-overlay") for l in app.labels()) or None, 30, what="editor closed")
    app.switch_to_label("main")
    wait_for(lambda: ok(app.invoke("capture_status")) is None or None, 20, what="session released")
    enter = float(app.js("return localStorage.getItem('quick-markup-bench-enter');"))
    spans = json.loads(app.js("return localStorage.getItem('quick-markup-bench-spans') || '{}';"))
    copy_start = wait_for(lambda: trace_time("quick-markup.finalization.started", started), 10, what="copy traced")
    held = wait_for(lambda: trace_time("quick-markup.finalization.delivery_finished", started), 10,
                    what="delivery traced")
    png = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], capture_output=True).stdout
    if not png.startswith(b"\x89PNG"):
        raise RuntimeError("no PNG on the clipboard")
    return {
        "select": marks["requested"] - marks["up"],
        "promote call": marks["answered"] - marks["requested"],
        "mount": max(0.0, marks["mounted"] - marks["requested"]),
        "paint": marks["painted"] - marks["answered"],
        "  frames": marks["painted"] - max(marks["answered"], marks["mounted"], marks["shown"]),
        "promotion": marks["painted"] - marks["up"],
        "render+install": copy_start - enter,
        "  begin call": spans.get("begin", 0.0),
        "  render": spans.get("render", 0.0),
        "    draw": spans.get("export:render", 0.0),
        "    pixels": spans.get("export:pixels", 0.0),
        "    deflate": spans.get("export:deflate", 0.0),
        "  install call": spans.get("install", 0.0),
        "clipboard": held - copy_start,
        "copy": held - enter,
        "_png": len(png),
    }


def run_size(w, h):
    tmp = tempfile.mkdtemp(prefix="quick-markup-bench-")
    picture = desktop_picture(tmp, w, h)
    with App(binary=BINARY) as app:
        app.switch_to_label("main")
        app.wait_loaded()
        for _ in range(WARMUP):
            sample(app, w, h)
        rows = [sample(app, w, h) for _ in range(SAMPLES)]
    result = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
    result["_picture"] = os.path.getsize(picture)
    print(json.dumps(result))
    return 0


def main():
    size = os.environ.get(INNER)
    if size:
        w, h = (int(v) for v in size.split("x"))
        return run_size(w, h)
    results = {}
    for w, h in SIZES:
        key = "%dx%d" % (w, h)
        env = dict(os.environ, **{INNER: key})
        out = subprocess.run([os.path.join(SOURCE, "tests", "e2e", "lib", "headless-run"), "--size", key, "--wm", "--",
                              sys.executable, os.path.abspath(__file__)], env=env, stdout=subprocess.PIPE, text=True)
        if out.returncode != 0:
            print(out.stdout, end="")
            return out.returncode
        results[key] = json.loads(out.stdout.strip().splitlines()[-1])
    keys = [k for k in next(iter(results.values())) if not k.startswith("_")]
    print("quick markup, warm, median of %d (ms); crop = the screen less a twelfth a side" % SAMPLES)
    print("%-16s" % "" + "".join("%12s" % k for k in results))
    for k in keys:
        print("%-16s" % k + "".join("%12.1f" % r[k] for r in results.values()))
    print("%-16s" % "desktop PNG KB" + "".join("%12d" % (r["_picture"] // 1024) for r in results.values()))
    print("%-16s" % "copied PNG KB" + "".join("%12d" % (r["_png"] // 1024) for r in results.values()))
    promo, copy = AIMS[1080]
    print("aim: promotion <= %d ms and copy <= %d ms at 1080p; <= %d and %d ms at 4K"
          % (promo, copy, promo * 2.5, copy * 2.5))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!@QV_BENCH_PYTHON@
"""Frame times while one annotation is dragged over a 3840x2160 capture that
carries 100 annotations (every vector kind, texts with shadows and outlines,
callouts with their shadowed bubbles), in a 1920x1080 window: once with the
capture fitted, once at 100 %; and, fitted, the anchor of a selected callout
dragged the same way. The reference is a bare Konva page with the
same picture on a layer of its own and the same records as plain nodes, the
same drag, in the same web view.

The pointer is moved by xdotool (real X input, one process for the whole
path). A frame's time is the main thread's work for it: the pointer events
handled since the previous frame plus the frame itself, from its animation
frame stamp until the task after its rendering. Also printed: the interval
between frame stamps, which shows frames that were dropped, and the start:
from the first move of the drag until two frames after the node moved (wall
clock, the driver's round trips included), kept out of the frame figures.
Each editor run lists the canvases shown during the drag and what Konva
redrew per frame, by layer and graph.
"""
import base64
import math
import os
import random
import re
import subprocess
import sys
import tempfile
import time

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "lib"))
sys.path.insert(0, os.path.join(SOURCE, "bench", "editor"))
from app import App, wait_for  # noqa: E402
from editor_pages import H, W, capture_png, load, page_url  # noqa: E402
from stage_fixture import page_origin, redraw_difference, window_of_size  # noqa: E402

WIN_W, WIN_H = 1920, 1080
MOVES = int(os.environ.get("EDITOR_DRAG_MOVES", "700"))
TARGET = "drag-target"
# A node by the key "id" or "id/.name" (a named part of that annotation, like a callout's anchor).
NODE = "((stage, key) => { const [id, part] = key.split('/'); const n = stage.findOne('#' + id); return part ? n.findOne(part) : n; })"
START_MOVE = 12  # screen pixels, past Konva's drag distance

# Counts each frame's work: the pointer events handled since the last frame (from
# the first listener on window to the last) and the frame from its stamp until
# the task queued in it runs, which is after the page has rendered.
RECORDER = """
const nodeOf = NODE;
if (!window.__frameRecorder) {
  const rec = { frames: [], input: 0, running: false, buttons: 0, draws: {} };
  // Konva's own drawing, by layer and graph (scene or hit), inside the frame's time.
  const timed = (kind) => {
    const inner = window.Konva.Layer.prototype[kind];
    window.Konva.Layer.prototype[kind] = function (...args) {
      if (!rec.running || args[0]) return inner.apply(this, args);
      const t0 = performance.now();
      const out = inner.apply(this, args);
      const key = kind + ' ' + (this.name() || 'layer');
      const d = rec.draws[key] || (rec.draws[key] = { n: 0, ms: 0 });
      d.n++; d.ms += performance.now() - t0;
      return out;
    };
  };
  timed('drawScene'); timed('drawHit');
  addEventListener('mousedown', () => rec.buttons++, true);
  addEventListener('mouseup', () => rec.buttons++, true);
  let began = null;
  addEventListener('mousemove', () => { if (rec.running) began = performance.now(); }, true);
  addEventListener('mousemove', () => { if (rec.running && began !== null) { rec.input += performance.now() - began; began = null; } });
  const channel = new MessageChannel();
  let open = null;
  channel.port1.onmessage = () => {
    if (!open) return;
    rec.frames.push({ stamp: open.stamp, input: open.input, render: performance.now() - open.stamp, x: open.x });
    open = null;
  };
  const tick = (stamp) => {
    if (!rec.running) return;
    open = { stamp, input: rec.input, x: rec.node ? rec.node.x() : null };
    rec.input = 0;
    channel.port2.postMessage(0);
    requestAnimationFrame(tick);
  };
  window.__frameRecorder = {
    start(id) {
      const stage = window.Konva.stages[window.Konva.stages.length - 1];
      rec.node = nodeOf(stage, id);
      rec.frames = []; rec.input = 0; rec.draws = {}; rec.running = true; requestAnimationFrame(tick);
    },
    buttons() { return rec.buttons; },
    stop() { rec.running = false; return rec.frames; },
    draws() { return rec.draws; },
    canvases() {
      return [...document.querySelectorAll('canvas')].filter((c) => c.isConnected)
        .map((c) => [c.width, c.height, c.style.display === 'none' ? 'hidden' : 'shown']);
    },
  };
}
"""

# Where a node's centre is in the page, and where it lies in the image.
CENTRE = """
const stage = window.Konva.stages[window.Konva.stages.length - 1];
const node = NODE(stage, arguments[0]);
const r = node.getClientRect();
const box = stage.container().getBoundingClientRect();
return {page: [box.left + r.x + r.width / 2, box.top + r.y + r.height / 2], imageX: node.x(), imageY: node.y()};
""".replace("NODE", NODE)
RECORDER = RECORDER.replace("NODE", NODE)


# A callout anchor that takes the press at its centre, with room around it for the drag's path.
FREE_ANCHOR = """
const stage = window.Konva.stages[window.Konva.stages.length - 1];
for (const a of stage.find('.callout-anchor')) {
  const p = a.getAbsolutePosition();
  const room = p.x > 320 && p.x < stage.width() - 320 && p.y > 170 && p.y < stage.height() - 170;
  if (room && stage.getIntersection(p) === a) return a.getParent().id();
}
return null;
"""


def records():
    """100 annotations in image pixels, the same on every run; the dragged rectangle is the first."""
    rng = random.Random(5)
    colours = ["#ff0000", "#00a0ff", "#22c55e", "#f59e0b", "#a855f7"]
    out = [{"id": TARGET, "type": "rectangle", "x": 1700, "y": 900, "rotation": 0, "draggable": True, "width": 400,
            "height": 300, "fill": "#3b82f6", "fillOpacity": 0.6, "stroke": "#1e3a8a", "strokeWidth": 6, "lineStyle": "solid"}]
    kinds = ["rectangle"] * 19 + ["ellipse"] * 12 + ["arrow"] * 12 + ["freehand"] * 10 + ["highlighter"] * 6 + \
            ["text"] * 15 + ["number"] * 10 + ["callout"] * 10 + ["line"] * 5
    for i, kind in enumerate(kinds):
        x, y = rng.randint(50, W - 500), rng.randint(50, H - 400)
        colour = colours[i % len(colours)]
        a = {"id": "a%d" % i, "type": kind, "x": x, "y": y, "rotation": 0, "draggable": True, "stroke": colour,
             "strokeWidth": rng.choice([3, 5, 8]), "lineStyle": "solid"}
        if kind == "rectangle":
            a.update(width=rng.randint(80, 400), height=rng.randint(60, 300), fill="transparent")
        elif kind == "ellipse":
            a.update(radiusX=rng.randint(40, 200), radiusY=rng.randint(30, 150), fill="transparent")
        elif kind in ("arrow", "line"):
            a.update(points=[0, 0, rng.randint(-300, 300), rng.randint(-300, 300)])
        elif kind in ("freehand", "highlighter"):
            pts = []
            for k in range(24):
                pts += [k * 12, round(40 * ((k * 7919) % 13) / 13)]
            a.update(points=pts)
            if kind == "highlighter":
                a.update(stroke="#ffeb3b", strokeWidth=20, opacity=0.45)
        elif kind == "text":
            a.update(text="Annotation %d with some words" % i, fontSize=rng.choice([24, 32, 48]), fontFamily="Arial",
                     fill=colour, stroke="#ffffff", textEffect="shadow" if i % 2 else "stroke")
        elif kind == "number":
            a.update(number=i, radius=32, fontSize=28, fill=colour, textColor="#ffffff")
        elif kind == "callout":
            a.update(anchorX=x, anchorY=y, bubbleX=x + 120, bubbleY=y - 140, bubbleWidth=260, bubbleHeight=90,
                     text="Callout %d says hello" % i, fontSize=20, fontFamily="Arial", fill="#111111",
                     leaderStroke=colour, textEffect="none")
        out.append(a)
    return out


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def drag_moves(origin, start):
    """MOVES moves about 8 ms apart along a figure eight of 600 x 300 screen pixels through the start, in one
    xdotool process. The press and the release are processes of their own: chained after a move, xdotool's
    button events reached the page only once the next xdotool process ran. Screen coordinates."""
    args = []
    for i in range(1, MOVES + 1):
        t = i / MOVES * 2 * math.pi
        x, y = origin[0] + start[0] + 300 * math.sin(t), origin[1] + start[1] + 150 * math.sin(2 * t)
        args += ["mousemove", str(int(x)), str(int(y)), "sleep", "0.008"]
    return args


WINDOW = [None]


def button(app, action):
    """Presses or releases the primary button and waits until the page has seen it."""
    seen = app.js("return window.__frameRecorder.buttons()")
    subprocess.run(["xdotool", action, "1"], check=True)
    wait_for(lambda: app.js("return window.__frameRecorder.buttons()") > seen, 60, what="the %s in the page" % action)


def measure(app, name, key=TARGET):
    """Drags the node `key` once; answers the frame list, after checking that the node followed the pointer
    and ended where it began, and that the stage is drawn as a fresh drawing would be."""
    app.js(RECORDER)
    before = app.js(CENTRE, key)
    layers = app.js("return window.Konva.stages[window.Konva.stages.length - 1].getLayers().length")
    # the main window comes back over the bench window while pages load
    subprocess.run(["xdotool", "windowraise", WINDOW[0]], check=True)
    inside = wait_for(lambda: page_origin(app.js, WINDOW[0]), what="the page origin in the window")
    # Screen coordinates from here on: moves relative to a window held the button events back.
    corner = re.search(r"Position: (-?\d+),(-?\d+)", subprocess.run(["xdotool", "getwindowgeometry", WINDOW[0]], check=True,
                                                                     capture_output=True, text=True).stdout)
    origin = (inside[0] + int(corner.group(1)), inside[1] + int(corner.group(2)))
    press = [str(int(origin[0] + before["page"][0])), str(int(origin[1] + before["page"][1]))]
    subprocess.run(["xdotool", "mousemove"] + press, check=True)
    button(app, "mousedown")
    # The drag starts with a first move, which may set the scene up once (the editor lifts the node
    # then); timed apart, so a slow start cannot swallow the path's input, and with the driver's delay.
    began = time.monotonic()
    subprocess.run(["xdotool", "mousemove", str(int(press[0]) + START_MOVE), press[1]], check=True)
    wait_for(lambda: app.js(CENTRE, key)["imageX"] != before["imageX"], 120, what="the drag to start")
    app.session.execute_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));",
                              timeout=120)
    start_ms = (time.monotonic() - began) * 1000
    moved = app.js(CENTRE, key)
    app.js("window.__frameRecorder.start(arguments[0])", key)
    subprocess.run(["xdotool"] + drag_moves(origin, moved["page"]), check=True)
    canvases = app.js("return window.__frameRecorder.canvases()")
    # input still queued in the page counts as part of the drag
    button(app, "mouseup")
    frames = app.js("return window.__frameRecorder.stop()")
    draws = app.js("return window.__frameRecorder.draws()")
    after = app.js(CENTRE, key)
    before = moved
    if len(frames) < 300:
        print("note: %s drew only %d frames during the drag (too few for a stable p95)" % (name, len(frames)))
    travel = max(f["x"] for f in frames) - min(f["x"] for f in frames)
    if travel < 20:
        raise RuntimeError("%s: the node did not follow the pointer (%.0f image px)" % (name, travel))
    if abs(after["page"][0] - before["page"][0]) > 3 or abs(after["page"][1] - before["page"][1]) > 3:
        raise RuntimeError("%s: the drag did not end where it began: %r -> %r" % (name, before, after))
    left = redraw_difference(app.session, "%s(window.Konva.stages[window.Konva.stages.length - 1], '%s').getLayer()" % (NODE, key))
    if left["layers"] != layers or left["changed"]:
        raise RuntimeError("%s: after the drag the stage differs from a fresh drawing: %r (%d layers before)" % (name, left, layers))
    return frames, start_ms, draws, canvases


def where(name, measured):
    """Where a run's frames went: Konva's redraws per layer and graph, per frame, and the canvases the page
    showed during the drag (each one composited on every frame)."""
    frames, _, draws, canvases = measured
    n = max(1, len(frames))
    shown = [c for c in canvases if c[2] == "shown"]
    print("%s: %d canvases shown during the drag: %s" % (name, len(shown), ", ".join("%dx%d" % (w, h) for w, h, _ in shown)))
    for part in ("input", "render"):
        values = [f[part] for f in frames[1:]] or [0]
        print("  %-40s p50 %6.1f ms  p95 %6.1f ms" % (part, percentile(values, 50), percentile(values, 95)))
    for key, d in sorted(draws.items(), key=lambda kv: -kv[1]["ms"]):
        print("  %-40s %5.2f draws/frame %6.2f ms/frame" % (key, d["n"] / n, d["ms"] / n))


def summary(measured):
    frames, start_ms = measured[:2]
    work = [f["input"] + f["render"] for f in frames[1:]]
    gaps = [b["stamp"] - a["stamp"] for a, b in zip(frames, frames[1:])]
    return {"frames": len(work), "p50": percentile(work, 50), "p95": percentile(work, 95),
            "gap95": percentile(gaps, 95), "dropped": sum(1 for g in gaps if g > 25), "start": start_ms}


def editor_view(app, fitted):
    if fitted:
        app.js("window.__editorStage.background({paddingPercent: 0, borderWidth: 0, shadowBlur: 0, cornerRadius: 0,"
               " autoBalance: false, type: 'solid', solidColor: '#202020'})")
    else:
        # 100 %, the dragged rectangle in the middle of the window
        app.js("window.__editorStage.zoom(1, arguments[0], arguments[1])", WIN_W / 2 - 1900, WIN_H / 2 - 1050)
    app.session.execute_async("const done = arguments[0];"
                              "setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), 300);")
    view = app.js("return window.__editorStage.view()")
    return {"width": view["stage"][0], "height": view["stage"][1], "scale": view["scale"], "x": view["position"]["x"],
            "y": view["position"]["y"]}


def main():
    tmp = tempfile.mkdtemp(prefix="editor-drag-bench-")
    b64 = base64.b64encode(capture_png()).decode()
    shapes = records()
    editor_url = page_url(SOURCE, "editor-stage", tmp)
    reference_url = page_url(SOURCE, "konva-reference", tmp)
    results = {}
    with App(binary=BINARY) as app:
        handle = app.session.cmd("POST", "/window/new", {"type": "window"})["handle"]
        app.session.switch_to(handle)
        app.session.cmd("POST", "/window/rect", {"x": 0, "y": 0, "width": WIN_W, "height": WIN_H})
        WINDOW[0] = wait_for(lambda: window_of_size(WIN_W, WIN_H), what="the bench window")
        for fitted in (True, False):
            label = "fitted" if fitted else "100 %"
            load(app, editor_url, "__editorStage", wait_for)
            inner = app.js("return [window.innerWidth, window.innerHeight]")
            app.js("window.__editorStage.box(arguments[0], arguments[1])", inner[0], inner[1])
            app.js("window.__editorStage.open(arguments[0], arguments[1], arguments[2])", b64, W, H)
            wait_for(lambda: app.js("return window.__editorStage.view().loaded"), 60, what="the capture")
            app.js("window.__editorStage.tool('select'); window.__editorStage.loadAnnotations(arguments[0])", shapes)
            view = editor_view(app, fitted)
            measured = measure(app, "editor " + label)
            where("editor " + label, measured)
            results[("editor", label)] = summary(measured)
            if fitted:
                # the anchor drags only on a selected callout, whose frame stays still meanwhile
                callout = app.js(FREE_ANCHOR)
                if not callout:
                    raise RuntimeError("no callout anchor free to press")
                app.js("window.__editorStage.select(arguments[0])", callout)
                app.session.execute_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
                measured = measure(app, "editor anchor", callout + "/.callout-anchor")
                where("editor fitted, callout anchor", measured)
                results[("editor", "anchor fitted")] = summary(measured)

            load(app, reference_url, "__konvaDragReference", wait_for)
            app.session.execute_async("const [b64, records, view, done] = arguments;"
                                      "window.__konvaDragReference.scene(b64, records, view).then(() => done(true));",
                                      b64, shapes, view, timeout=120)
            results[("reference", label)] = summary(measure(app, "reference " + label))

    print("%-22s %7s %9s %9s %12s %8s %10s" % ("drag, 100 annotations", "frames", "p50 ms", "p95 ms", "gap p95 ms", "dropped",
                                               "start ms"))
    for (page, label), r in results.items():
        print("%-22s %7d %9.1f %9.1f %12.1f %8d %10.0f" % ("%s %s" % (page, label), r["frames"], r["p50"], r["p95"], r["gap95"],
                                                          r["dropped"], r["start"]))
    for label in ("fitted", "100 %"):
        e, ref = results[("editor", label)], results[("reference", label)]
        print("%-22s p95 %.2f x the reference   (aim: p95 under 16 ms, at most 1.25 x)" % (
            "editor / ref " + label, e["p95"] / max(ref["p95"], 1.0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

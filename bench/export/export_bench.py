#!@QV_BENCH_PYTHON@
"""Export of a 3840x2160 capture in the real application, both halves.

The core's half (WebP conversion, save_file, cwebp and convert on the same
PNG) comes from export_core_timings and is printed first. Then the page's
half: the Export panel's own Quick Save on the main page holding the pasted
capture, as PNG, JPEG q90 and WebP q90 (through the core when the web view
cannot encode WebP, as the export does) at pixel ratio 1 and 2, timed from
the click until its file is there. The export's spans on the page's
timeline split it into the render (the stage drawn into a canvas), the
encode (the canvas into a data URL) and the rest (bytes, WebP conversion,
save_file); the transfer is the same bytes refused for their path. In the
same run cwebp -q 90 and ImageMagick's convert encode the very pixels the
page rendered. Medians.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
CORE = os.environ.get("QV_EXPORT_CORE_TIMINGS", "@QV_EXPORT_CORE_TIMINGS@")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "lib"))
sys.path.insert(0, os.path.join(SOURCE, "bench", "lib"))
from app import App, wait_for  # noqa: E402
from bench_pictures import desktop_png  # noqa: E402
from main_page import first_paste  # noqa: E402

RUNS = int(os.environ.get("QV_BENCH_RUNS", "3"))
W, H = 3840, 2160

CHOOSE = """
const [format, ratio] = arguments;
const panel = document.querySelector('[data-testid="export-panel"]');
const choice = (text) => [...panel.querySelectorAll('button')].find((b) => b.innerText.trim() === text);
choice({png: 'PNG', jpeg: 'JPEG', webp: 'WebP'}[format]).click();
choice(ratio + 'x').click();
"""

# The render runs inside the click; the save ends when its file is there and the panel is ready again.
# (clicked after the script has returned: the render inside the click can outlast a script's time limit)
SAVE = ("setTimeout(() => { performance.clearMeasures();"
        " document.querySelector('[data-testid=\"quick-save\"]').click(); }, 0);")
IDLE = "return !document.querySelector('[data-testid=\"quick-save\"]').disabled;"
SPANS = """
const spans = {};
for (const e of performance.getEntriesByType('measure'))
  if (e.name.startsWith('quorvane:export:')) spans[e.name.slice('quorvane:export:'.length)] = e.duration;
return spans;
"""


def quick_save(app, folder):
    """Quick Save once: the file it wrote, the milliseconds until it was there, the page's spans."""
    before = set(os.listdir(folder))
    start = time.monotonic()
    app.js(SAVE)
    fresh = wait_for(lambda: sorted(set(os.listdir(folder)) - before), 600, step=0.02, what="the saved file")
    total = (time.monotonic() - start) * 1000
    wait_for(lambda: app.js(IDLE), 60, what="the panel ready again")
    assert len(fresh) == 1, fresh
    return os.path.join(folder, fresh[0]), total, app.js(SPANS)


REFUSED = """
const [size, done] = arguments;
const data = new Uint8Array(size);
const t = performance.now();
window.__QUORVANE__.invoke('save_file', {path: 'shot.png', data}).then(() => done(-1), () => done(performance.now() - t));
"""

# The capture is on the stage once its picture has been decoded and drawn, not when the node exists.
DRAWN = """
const s = window.Konva.stages.find((s) => s.container().closest('[data-editor-canvas]'));
const img = s && s.findOne('.screenshot') && s.findOne('.screenshot').image();
return !!(img && img.complete && img.naturalWidth === arguments[0]);
"""


def timed(cmd):
    samples = []
    for _ in range(RUNS):
        t = time.monotonic()
        subprocess.run(cmd, check=True, capture_output=True)
        samples.append((time.monotonic() - t) * 1000)
    return statistics.median(samples)


def main():
    if os.path.exists(CORE):
        sys.stdout.write(subprocess.run([CORE], capture_output=True, text=True, check=True).stdout)
    work = tempfile.mkdtemp(prefix="export-bench-")
    results = {}
    # The main window paints on the CPU; the windows WebDriver opens would
    # composite on the GPU (a software one here) unless told otherwise.
    env = dict(os.environ)
    env.setdefault("WEBKIT_DISABLE_COMPOSITING_MODE", "1")
    with App(binary=BINARY, env=env) as app:
        app.session.set_timeouts(600000)  # a large decode or encode takes long on a busy machine
        app.switch_to_label("main")
        app.wait_loaded()
        first_paste(app, desktop_png(W, H, 3))
        wait_for(lambda: app.js(DRAWN, W), 60, what="the capture drawn on the stage")
        folder = app.session.execute_async("window.__QUORVANE__.invoke('get_pictures_dir').then(arguments[0]);")
        os.makedirs(folder, exist_ok=True)
        for ratio in (1, 2):
            for fmt in ("png", "jpeg", "webp"):
                runs = []
                app.js(CHOOSE, fmt, ratio)
                time.sleep(0.5)
                for i in range(RUNS):
                    path, total, spans = quick_save(app, folder)
                    kept = os.path.join(work, "page_%dx_%d.%s" % (ratio, i, fmt))
                    shutil.move(path, kept)
                    size = os.path.getsize(kept)
                    runs.append({"total": total, "spans": spans, "size": size,
                                 "transfer": app.session.execute_async(REFUSED, size, timeout=300)})
                results[(ratio, fmt)] = runs
    print("page half, %dx%d capture in the editor, Quick Save (median of %d, ms)" % (W, H, RUNS))
    print("  %-10s %9s %8s %8s %8s %9s %8s %8s %9s %8s %7s" % ("export", "image", "render", "encode", "rest",
                                                              "transfer", "total", "KiB", "tool", "tool ms", "ratio"))
    nan = float("nan")
    for (ratio, fmt), runs in results.items():
        med = lambda f: statistics.median(f(r) for r in runs)  # noqa: E731
        render, encode = med(lambda r: r["spans"].get("render", nan)), med(lambda r: r["spans"].get("encode", nan))
        total, transfer = med(lambda r: r["total"]), med(lambda r: r["transfer"])
        kept = os.path.join(work, "page_%dx_0.%s" % (ratio, fmt))
        dims = subprocess.run(["identify", "-format", "%wx%h", kept], capture_output=True, text=True).stdout
        rendered = os.path.join(work, "page_%dx_0.png" % ratio)
        out = os.path.join(work, "tool_%dx.%s" % (ratio, fmt))
        if fmt == "webp":
            tool, name = timed(["cwebp", "-quiet", "-q", "90", rendered, "-o", out]), "cwebp"
        elif fmt == "jpeg":
            tool, name = timed(["convert", rendered, "-quality", "90", out]), "convert"
        else:
            tool, name = timed(["convert", rendered, out]), "convert"
        print("  %-10s %9s %8.1f %8.1f %8.1f %9.1f %8.1f %8d %9s %8.1f %7.2f" % (
            "%s@%dx" % (fmt.upper(), ratio), dims, render, encode, total - render - encode, transfer, total,
            med(lambda r: r["size"]) // 1024, name, tool, total / tool))
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!@QV_BENCH_PYTHON@
"""Batch export of 20 full-HD screenshots in the real application: PNG at
pixel ratio 1 with a gradient background, shadow, border and a text
watermark, dropped into the batch dialog and written into a folder picked in
the GTK chooser. Prints images per second, the median split per picture
(decode, render, encode, transfer, write: the page's own timeline spans), the
web process's memory before and after, the time a cancel takes to end a run,
and ImageMagick's convert padding, bordering, shadowing and labelling the same
20 files in the same run.
"""
import base64
import os
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "lib"))
sys.path.insert(0, os.path.join(SOURCE, "bench", "lib"))
from app import App, wait_for  # noqa: E402
from bench_pictures import desktop_png  # noqa: E402
from choosers import choose_folder  # noqa: E402
from main_page import first_paste  # noqa: E402
from pixels import encode_png  # noqa: E402
from webdriver import _children  # noqa: E402

COUNT = 20
W, H = 1920, 1080
LOOK = {
    "background-settings": {"state": {"type": "gradient", "paddingPercent": 5, "shadowBlur": 40, "cornerRadius": 12,
                                      "borderWidth": 6, "borderColor": "#ffffff", "borderOpacity": 100,
                                      "autoBalance": False}, "version": 0},
    "quorvane-watermark-settings": {"state": {"enabled": True, "type": "text", "text": "Quorvane",
                                              "position": "bottom-right", "mode": "single"}, "version": 3},
    "quorvane-export-settings": {"state": {"format": "png", "pixelRatio": 1, "outputAspectRatio": "auto"},
                                 "version": 1},
}


def web_process_rss_kib(app):
    """Resident memory of the application's web processes (its pages), in KiB."""
    total = 0
    for pid in (c for p in _children(app.driver.proc.pid) for c in _children(p)):
        try:
            with open("/proc/%d/status" % pid) as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue
        if fields.get("Name", "").strip().startswith("WebKitWebProces"):
            total += int(fields.get("VmRSS", "0 kB").split()[0])
    return total


DROP = """
const [files, done] = arguments;
const dt = new DataTransfer();
for (const [name, b64] of files) {
  const bin = atob(b64); const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  dt.items.add(new File([bytes], name, {type: 'image/png'}));
}
const zone = document.querySelector('[data-testid="batch-drop-zone"]');
zone.dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: dt}));
done(document.querySelectorAll('[data-batch-status]').length);
"""

# Runs the batch and answers its spans; with `cancel_after`, presses Cancel once that many are done.
RUN = """
const [cancelAfter, done] = arguments;
performance.clearMeasures();
const all = () => document.querySelector('[data-testid="batch-export-all"]');
const summary = () => document.querySelector('[data-testid="batch-summary"]').innerText;
const completed = () => parseInt(summary(), 10) || 0;
const start = performance.now();
all().click();
let cancelled = null;
const poll = () => {
  if (cancelAfter !== null && cancelled === null && completed() >= cancelAfter) {
    const cancel = [...document.querySelectorAll('button')].find((b) => b.className.includes('bg-red-500'));
    cancel.click();
    cancelled = performance.now();
  }
  if (performance.now() - start > 200 && !all().disabled) {
    const spans = performance.getEntriesByType('measure').filter((e) => e.name.startsWith('quorvane:batch:'))
      .map((e) => [e.name.slice('quorvane:batch:'.length), e.startTime, e.duration]);
    return done({ms: performance.now() - start, spans, completed: completed(),
                 cancelMs: cancelled === null ? null : performance.now() - cancelled});
  }
  setTimeout(poll, 5);
};
poll();
"""


def refused_save_ms(app, size):
    """A save_file of `size` bytes refused for its path after they crossed the bridge: the transfer alone."""
    return app.session.execute_async(
        "const [size, done] = arguments; const data = new Uint8Array(size);"
        "const t = performance.now();"
        "window.__QUORVANE__.invoke('save_file', {path: 'shot.png', data, noReplace: true})"
        "  .then(() => done(-1), () => done(performance.now() - t));", size)


def convert_run(inputs, out):
    """The same look with ImageMagick: gradient canvas, shadow, border, picture, label."""
    pad = round(0.05 * H) + 3
    cw, ch = W + 2 * pad, H + 2 * pad
    start = time.monotonic()
    for i, path in enumerate(inputs):
        subprocess.run(
            ["convert", "-size", "%dx%d" % (cw, ch), "gradient:#667eea-#764ba2",
             "(", "(", path, "-bordercolor", "white", "-border", "6", ")",
             "(", "+clone", "-background", "black", "-shadow", "60x24+6+10", ")",
             "+swap", "-background", "none", "-layers", "merge", "+repage", ")",
             "-gravity", "center", "-compose", "over", "-composite",
             "-gravity", "southeast", "-fill", "white", "-pointsize", "28", "-annotate", "+20+20", "Quorvane", "-depth", "8",
             os.path.join(out, "im_%02d.png" % i)], check=True, capture_output=True)
    return time.monotonic() - start


def main():
    home = tempfile.mkdtemp(prefix="batch-bench-")
    inputs, payload = [], []
    for n in range(COUNT):
        png = desktop_png(W, H, n)
        path = os.path.join(home, "shot_%02d.png" % n)
        with open(path, "wb") as f:
            f.write(png)
        inputs.append(path)
        payload.append(["shot_%02d.png" % n, base64.b64encode(png).decode()])
    folder = os.path.join(home, "out")
    os.makedirs(folder)
    env = dict(os.environ)
    with App(binary=BINARY) as app:
        app.session.set_timeouts(600000)  # a large decode or encode takes long on a busy machine
        app.switch_to_label("main")
        app.wait_loaded()
        app.js("for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, JSON.stringify(v));"
               "window.__beforeReload = true; location.reload();", LOOK)
        wait_for(lambda: app.js("return !window.__beforeReload && !!document.querySelector('[data-testid=\"canvas-box\"]');"),
                 30, what="the reloaded page")
        first_paste(app, encode_png(64, 48, lambda x, y: (90, 120, 200)))  # the Export panel shows
        wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"batch-export\"]');"), 20, what="Export panel")
        app.js("document.querySelector('[data-testid=\"batch-export\"]').click();")
        wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"batch-drop-zone\"]');"), 10, what="dialog")
        queued = app.session.execute_async(DROP, payload, timeout=120)
        assert queued == COUNT, queued
        app.js("[...document.querySelectorAll('button')].find((b) => b.innerText.trim() === 'Select Output Folder').click();")
        choose_folder(env, folder, lambda: app.js(
            "return document.querySelector('[data-testid=\"batch-output-dir\"]').innerText;") == folder)
        rss_before = web_process_rss_kib(app)
        run = app.session.execute_async(RUN, None, timeout=600)
        rss_after = web_process_rss_kib(app)
        assert run["completed"] == COUNT, run
        written = sorted(os.listdir(folder))
        assert len(written) == COUNT, written
        first = os.path.join(folder, written[0])
        sizes = [os.path.getsize(os.path.join(folder, f)) for f in written]
        transfer = refused_save_ms(app, int(statistics.median(sizes)))
        cancel = app.session.execute_async(RUN, 3, timeout=600)
        rss_end = web_process_rss_kib(app)
    by = {}
    for name, _, ms in run["spans"]:
        by.setdefault(name, []).append(ms)
    med = {k: statistics.median(by[k]) if k in by else float("nan") for k in ("decode", "render", "encode", "save")}
    im_s = convert_run(inputs, home)
    dims = subprocess.run(["identify", "-format", "%wx%h", first], capture_output=True, text=True).stdout
    page_s = run["ms"] / 1000
    print("batch of %d %dx%d PNGs -> PNG at ratio 1 (gradient, shadow, border, text watermark); output %s" % (COUNT, W, H, dims))
    print("  page run                     %8.2f s   %6.2f images/s" % (page_s, COUNT / page_s))
    print("  convert, same 20 files       %8.2f s   %6.2f images/s   ratio page/convert %.2f" % (im_s, COUNT / im_s, page_s / im_s))
    print("  per picture (median ms): decode %.1f  render %.1f  encode %.1f  transfer %.1f  write %.1f"
          % (med["decode"], med["render"] - med["encode"], med["encode"], transfer, med["save"] - transfer))
    print("  web process memory (MiB): before %.0f  after the run %.0f  after a second run %.0f"
          % (rss_before / 1024, rss_after / 1024, rss_end / 1024))
    print("  cancel after 3 of %d: run ended %.0f ms after Cancel with %d written (one picture takes ~%.0f ms)"
          % (COUNT, cancel["cancelMs"] or -1, cancel["completed"], sum(med.values()) - med["encode"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

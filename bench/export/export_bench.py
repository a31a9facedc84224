#!@QV_BENCH_PYTHON@
"""Export of a 3840x2160 capture in the real application, both halves.

The core's half (WebP conversion, save_file, cwebp and convert on the same
PNG) comes from export_core_timings and is printed first. Then the page's
half on the main page holding the pasted capture: the stage rendered at
pixel ratio 1 and 2 as the export renders it (origin, scale 1, the canvas
region), encoded in the page as PNG, JPEG q90 and WebP q90 (through the core
when the web view cannot encode WebP, as the export does), the data URL
turned into bytes, and their trip to save_file, split into the transfer (the
same bytes refused for their path) and the write. In the same run cwebp -q 90
and ImageMagick's convert encode the very pixels the page rendered. Medians.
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

EXPORT = """
const [format, ratio, quality, path, done] = arguments;
const stage = window.Konva.stages.find((s) => s.container().closest('[data-editor-canvas]'));
const mime = {png: 'image/png', jpeg: 'image/jpeg', webp: 'image/webp'}[format];
const position = stage.position(), scale = stage.scale();
const t0 = performance.now();
stage.position({x: 0, y: 0}); stage.scale({x: 1, y: 1}); stage.draw();
const box = stage.findOne('.background-layer') ?? stage.getLayers()[0];
const area = box.getClientRect({skipShadow: true, relativeTo: stage});
const canvas = stage.toCanvas({pixelRatio: ratio, x: 0, y: 0, width: Math.round(area.width), height: Math.round(area.height)});
const t1 = performance.now();
const probe = document.createElement('canvas'); probe.width = probe.height = 1;
const nativeWebp = probe.toDataURL('image/webp').startsWith('data:image/webp');
let url = format === 'webp' && !nativeWebp ? canvas.toDataURL('image/png') : canvas.toDataURL(mime, format === 'png' ? undefined : quality);
const toBytes = (b64) => { const bin = atob(b64); const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i); return out; };
(async () => {
  let bytes;
  if (format === 'webp' && !nativeWebp) {
    const reply = await window.__QUORVANE__.invoke('convert_to_webp', {imageData: url.slice(url.indexOf(',') + 1), quality});
    bytes = toBytes(reply);
  } else {
    bytes = toBytes(url.slice(url.indexOf(',') + 1));
  }
  const t2 = performance.now();
  stage.position(position); stage.scale(scale); stage.batchDraw();
  const t3 = performance.now();
  await window.__QUORVANE__.invoke('save_file', {path, data: bytes});
  const t4 = performance.now();
  await window.__QUORVANE__.invoke('save_file', {path: 'shot.png', data: bytes}).catch(() => null);
  const t5 = performance.now();
  done({render: t1 - t0, encode: t2 - t1, save: t4 - t3, transfer: t5 - t4, size: bytes.length,
        width: canvas.width, height: canvas.height, core: format === 'webp' && !nativeWebp});
})().catch((e) => done({error: String(e)}));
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
    with App(binary=BINARY) as app:
        app.session.set_timeouts(600000)  # a large decode or encode takes long on a busy machine
        app.switch_to_label("main")
        app.wait_loaded()
        first_paste(app, desktop_png(W, H, 3))
        wait_for(lambda: app.js("const s = window.Konva.stages.find((s) => s.container().closest('[data-editor-canvas]'));"
                                "return !!(s && s.findOne('.screenshot'));"), 30, what="the capture on the stage")
        for ratio in (1, 2):
            for fmt in ("png", "jpeg", "webp"):
                runs = []
                for i in range(RUNS):
                    path = os.path.join(work, "page_%dx_%d.%s" % (ratio, i, fmt))
                    r = app.session.execute_async(EXPORT, fmt, ratio, 0.9, path, timeout=300)
                    assert "error" not in r, r
                    runs.append(r)
                results[(ratio, fmt)] = runs
    print("page half, %dx%d capture in the editor (median of %d, ms)" % (W, H, RUNS))
    print("  %-11s %9s %8s %8s %9s %7s %8s %9s %8s %8s" % ("export", "canvas", "render", "encode", "transfer", "write",
                                                         "total", "KiB", "tool", "ratio"))
    for (ratio, fmt), runs in results.items():
        med = {k: statistics.median(r[k] for r in runs) for k in ("render", "encode", "save", "transfer")}
        total = med["render"] + med["encode"] + med["save"]
        rendered = os.path.join(work, "page_%dx_0.png" % ratio)
        out = os.path.join(work, "tool_%dx.%s" % (ratio, fmt))
        if fmt == "webp":
            tool, name = timed(["cwebp", "-quiet", "-q", "90", rendered, "-o", out]), "cwebp"
        elif fmt == "jpeg":
            tool, name = timed(["convert", rendered, "-quality", "90", out]), "convert"
        else:
            tool, name = timed(["convert", rendered, out]), "convert"
        label = "%s %s@%dx" % (fmt.upper(), "(core)" if fmt == "webp" and runs[0]["core"] else "", ratio)
        print("  %-11s %4dx%-4d %8.1f %8.1f %9.1f %7.1f %8.1f %9d %8.1f %8.2f  vs %s" % (
            label, runs[0]["width"], runs[0]["height"], med["render"], med["encode"], med["transfer"],
            med["save"] - med["transfer"], total, statistics.median(r["size"] for r in runs) // 1024, tool,
            total / tool, name))
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!@QV_BENCH_PYTHON@
"""Time from handing a 3840x2160 PNG to the editor (the image store's
setImageFromBytes) until the first painted frame shows it, against a minimal
Konva page drawing the same bytes as one image on a stage of the same size.

Both pages run in the application's web view (data: URLs, the app as
WebKitWebDriver's browser). "Cold" loads each sample into a freshly loaded
page, "warm" repeats in the same page. A sample ends two animation frames
after the stage drew the picture, and counts only when the pixel read back
there is the picture's. Prints the medians of 20 samples.
"""
import base64
import os
import statistics
import subprocess
import sys
import tempfile
import zlib
import struct

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "lib"))
from app import App, wait_for  # noqa: E402

SAMPLES = int(os.environ.get("EDITOR_BENCH_SAMPLES", "20"))
W, H = 3840, 2160
PROBE = (600, 400)


def capture_png():
    """Noisy rows (red 200..255, blue 0..50) so the PNG decodes like a real screen, not a flat fill."""
    seed, variants = 12345, []
    for _ in range(16):
        row = bytearray([0])
        for _ in range(W):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            row += bytes((200 + seed % 56, (seed >> 8) % 256, (seed >> 16) % 51))
        variants.append(bytes(row))
    raw = b"".join(variants[(y * 7) % 16] for y in range(H))
    chunk = lambda k, d: struct.pack(">I", len(d)) + k + d + struct.pack(">I", zlib.crc32(k + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def picture_pixel(px):
    return px[0] >= 190 and px[2] <= 60 and px[3] == 255


def page_url(entry, tmp):
    out = os.path.join(tmp, entry + ".html")
    subprocess.run(["node", os.path.join(SOURCE, "web", "scripts", "editor-fixture-page.mjs"), entry, out],
                   cwd=os.path.join(SOURCE, "web"), check=True, stdout=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return "data:text/html;charset=utf-8;base64," + base64.b64encode(f.read()).decode()


def load(app, url, ready):
    app.session.navigate(url)
    wait_for(lambda: app.js("return document.body.dataset.ready === '1' && !!window[arguments[0]]", ready), what=ready)


EDITOR_RUN = (
    "const [b64, x, y, done] = arguments; const api = window.__editorStage;"
    "const bin = atob(b64); const bytes = new Uint8Array(bin.length);"
    "for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);"
    "const start = performance.now(); api.openBytes(bytes, %d, %d);"
    "api.firstPaintAfter(start, x, y).then(done);" % (W, H))
REFERENCE_RUN = (
    "const [b64, x, y, done] = arguments;"
    "window.__konvaReference.run(b64, 1, x, y).then(done);")


def sample(app, script, b64):
    result = app.session.execute_async(script, b64, PROBE[0], PROBE[1], timeout=120)
    if not picture_pixel(result["pixel"]):
        raise RuntimeError("the painted frame does not show the picture: %r" % (result["pixel"],))
    return result["ms"]


def main():
    tmp = tempfile.mkdtemp(prefix="editor-bench-")
    b64 = base64.b64encode(capture_png()).decode()
    pages = {"editor": (page_url("editor-stage", tmp), "__editorStage", EDITOR_RUN),
             "reference": (page_url("konva-reference", tmp), "__konvaReference", REFERENCE_RUN)}
    results = {}
    with App(binary=BINARY) as app:
        handle = app.session.cmd("POST", "/window/new", {"type": "window"})["handle"]
        app.session.switch_to(handle)
        app.session.cmd("POST", "/window/rect", {"width": 1440, "height": 900})
        for name, (url, ready, script) in pages.items():
            cold = []
            for _ in range(SAMPLES):
                load(app, url, ready)
                cold.append(sample(app, script, b64))
            load(app, url, ready)
            sample(app, script, b64)
            warm = [sample(app, script, b64) for _ in range(SAMPLES)]
            results[name] = (statistics.median(cold), statistics.median(warm))
    print("%-28s %10s %10s" % ("4K PNG to first frame (ms)", "cold", "warm"))
    for name, (cold, warm) in results.items():
        print("%-28s %10.1f %10.1f" % (name, cold, warm))
    ratio_cold = results["editor"][0] / results["reference"][0]
    ratio_warm = results["editor"][1] / results["reference"][1]
    print("%-28s %10.2f %10.2f   (aim: at most 1.25)" % ("editor / reference", ratio_cold, ratio_warm))
    return 0


if __name__ == "__main__":
    sys.exit(main())

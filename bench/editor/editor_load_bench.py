#!@QV_BENCH_PYTHON@
"""Time from handing a 3840x2160 PNG to the editor (the image store's
setImageFromBytes) until the first painted frame shows it, against a minimal
Konva page drawing the same bytes as one image on a stage of the same size.

Both pages run in the application's web view (data: URLs, the app as
WebKitWebDriver's browser). "Cold" loads each sample into a freshly loaded
page, "warm" repeats in the same page. A sample ends two animation frames
after the stage drew the picture, and counts only when the pixel read back
there is the picture's.

On a shared machine the load drifts over a run, so the two pages take turns:
cold samples alternate page by page, warm ones in short blocks per page, and
the verdict is the median of the editor-to-reference ratios of each turn.
Prints those, the medians of each page's samples and where their time went
(load_stages); EDITOR_BENCH_TRACE=1 prints every sample's record as well.
"""
import base64
import os
import statistics
import sys
import tempfile

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "lib"))
sys.path.insert(0, os.path.join(SOURCE, "bench", "editor"))
from app import App, wait_for  # noqa: E402
from editor_pages import H, W, capture_png, load as load_page, page_url  # noqa: E402
from load_stages import HOOKS, print_split, stages  # noqa: E402

SAMPLES = int(os.environ.get("EDITOR_BENCH_SAMPLES", "24"))
BLOCK = 5  # warm samples per page and turn
PROBE = (600, 400)


def picture_pixel(px):
    return px[0] >= 190 and px[2] <= 60 and px[3] == 255


# Both start their clock once the bytes are an array, right after the stage record begins.
BYTES = ("const [b64, x, y, done] = arguments;"
         "const bin = atob(b64); const bytes = new Uint8Array(bin.length);"
         "for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);"
         "window.__loadStages.begin();")
EDITOR_RUN = BYTES + (
    "const api = window.__editorStage; const start = performance.now(); api.openBytes(bytes, %d, %d);"
    "api.firstPaintAfter(start, x, y).then(done);" % (W, H))
REFERENCE_RUN = BYTES + "window.__konvaReference.run(bytes, 1, x, y).then(done);"


def sample(app, script, b64, split):
    app.js(HOOKS)
    result = app.session.execute_async(script, b64, PROBE[0], PROBE[1], timeout=120)
    if not picture_pixel(result["pixel"]):
        raise RuntimeError("the painted frame does not show the picture: %r" % (result["pixel"],))
    record = app.js("return window.__loadStages.end()")
    split.append(stages(record, result["ms"]))
    if os.environ.get("EDITOR_BENCH_TRACE"):
        print("trace %.0f ms: %r" % (result["ms"], record))
    return result["ms"]


def main():
    tmp = tempfile.mkdtemp(prefix="editor-bench-")
    b64 = base64.b64encode(capture_png()).decode()
    pages = {"editor": (page_url(SOURCE, "editor-stage", tmp), "__editorStage", EDITOR_RUN),
             "reference": (page_url(SOURCE, "konva-reference", tmp), "__konvaReference", REFERENCE_RUN)}
    samples = {name: {"cold": [], "warm": []} for name in pages}
    splits = {(name, kind): [] for name in pages for kind in ("cold", "warm")}
    ratios = {"cold": [], "warm": []}
    with App(binary=BINARY) as app:
        handle = app.session.cmd("POST", "/window/new", {"type": "window"})["handle"]
        app.session.switch_to(handle)
        app.session.cmd("POST", "/window/rect", {"width": 1440, "height": 900})
        for _ in range(SAMPLES):
            turn = {}
            for name, (url, ready, script) in pages.items():
                load_page(app, url, ready, wait_for)
                turn[name] = sample(app, script, b64, splits[(name, "cold")])
                samples[name]["cold"].append(turn[name])
            ratios["cold"].append(turn["editor"] / turn["reference"])
        for _ in range(max(1, SAMPLES // BLOCK)):
            turn = {}
            for name, (url, ready, script) in pages.items():
                load_page(app, url, ready, wait_for)
                sample(app, script, b64, [])  # the first one in a page is not warm yet
                block = [sample(app, script, b64, splits[(name, "warm")]) for _ in range(BLOCK)]
                samples[name]["warm"] += block
                turn[name] = statistics.median(block)
            ratios["warm"].append(turn["editor"] / turn["reference"])
    for (name, kind), split in splits.items():
        print_split("%s %s, medians (ms after the bytes were handed over)" % (name, kind), split)
    print("%-34s %10s %10s" % ("4K PNG to first frame (ms), median", "cold", "warm"))
    for name, kinds in samples.items():
        print("%-34s %10.1f %10.1f" % (name, statistics.median(kinds["cold"]), statistics.median(kinds["warm"])))
    cold, warm = statistics.median(ratios["cold"]), statistics.median(ratios["warm"])
    print("%-34s %10.2f %10.2f   (aim: at most 1.25)" % ("editor / reference, median of turns", cold, warm))
    print("%-34s %10d %10d" % ("turns", len(ratios["cold"]), len(ratios["warm"])))
    print("within 1.25 x the reference: %s" % ("yes" if max(cold, warm) <= 1.25 else "no"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

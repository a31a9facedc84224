#!@QV_BENCH_PYTHON@
"""Text recognition of a 1920x1080 screenshot of text: 44 lines of 16 px
DejaVu Sans rendered by ImageMagick, 738 words whose truth is known.

Three engines on the same PNG:
- the page engine: the editor's OCR button in the application's web view,
  with a warm worker, timed inside the page from the click to the dialog
  (preprocessing included);
- libtesseract through its C++ API (LSTM only, warm), a bench-only peer;
- the tesseract command line, with and without OMP_THREAD_LIMIT=1 (its
  OpenMP threads fight for busy cores; the faster of the two counts).

Prints the median time of each and its word accuracy (truth words matched,
as a multiset, over all truth words).
"""
import collections
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
PEER = "@QV_OCR_PEER@"
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "lib"))
from app import App, wait_for  # noqa: E402
from main_page import paste_png  # noqa: E402

RUNS = int(os.environ.get("OCR_BENCH_RUNS", "5"))
LINES, WORDS = 44, 738
VOCABULARY = ("screen capture region window editor export annotation arrow blur pixel monitor shortcut tray "
              "upload history translate language image border shadow padding gradient preset crop zoom layer "
              "select copy paste save format quality counter template folder desktop picture settings theme "
              "toolbar panel canvas stage record frame scroll stitch result dialog button toast message").split()

# Clicks OCR and answers the time until the dialog shows a state, with the recognised text.
SCAN = """
const done = arguments[arguments.length - 1];
const start = performance.now();
document.querySelector('[data-action="ocr"]').click();
const poll = () => {
  const state = document.querySelector('[data-ocr-state]')?.dataset.ocrState;
  if (!state) return requestAnimationFrame(poll);
  const text = document.querySelector('textarea[aria-label="Extracted text"]')?.value ?? '';
  done({ms: performance.now() - start, state, text});
  window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
};
poll();
"""


def truth_lines():
    rng = random.Random(738)
    counts = [WORDS // LINES + (1 if i < WORDS % LINES else 0) for i in range(LINES)]
    return [" ".join(rng.choice(VOCABULARY) for _ in range(n)) for n in counts]


def render(path, lines):
    args = ["convert", "-size", "1920x1080", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "16", "-fill", "black"]
    for i, line in enumerate(lines):
        args += ["-annotate", "+24+%d" % (28 + i * 24), line]
    subprocess.run(args + [path], check=True)


def accuracy(text, truth):
    found = collections.Counter(text.split())
    want = collections.Counter(truth)
    return sum(min(n, found[w]) for w, n in want.items()) / sum(want.values())


def page_engine(png, runs):
    with open(png, "rb") as f:
        data = f.read()
    with App(binary=BINARY) as app:
        app.switch_to_label("main")
        app.wait_loaded()
        wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"canvas-box\"]');"), 20, what="the editor")
        paste_png(app, data, timeout=30)
        samples, text = [], ""
        for i in range(runs + 1):
            wait_for(lambda: app.js("return !document.querySelector('[data-ocr-state]') &&"
                                    " !document.querySelector('[data-action=\"ocr\"]').disabled;"), 20, what="OCR ready")
            result = app.session.execute_async(SCAN, timeout=300)
            if result["state"] != "text":
                raise RuntimeError("the page engine answered %r" % result)
            if i > 0:  # the first run starts the worker
                samples.append(result["ms"])
            text = result["text"]
    return statistics.median(samples), text


def command_line(png, runs, single_thread):
    env = dict(os.environ)
    if single_thread:
        env["OMP_THREAD_LIMIT"] = "1"
    samples, text = [], ""
    for _ in range(runs):
        start = time.perf_counter()
        out = subprocess.run(["tesseract", png, "stdout", "--oem", "1", "-l", "eng"], env=env, capture_output=True,
                             text=True, check=True)
        samples.append((time.perf_counter() - start) * 1000)
        text = out.stdout
    return statistics.median(samples), text


def library(png, runs):
    out = subprocess.run([PEER, png, str(runs)], capture_output=True, text=True, check=True,
                         env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    first, _, text = out.stdout.partition("\n")
    return float(first), text


def main():
    lines = truth_lines()
    truth = " ".join(lines).split()
    assert len(truth) == WORDS
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "text-1920x1080.png")
        render(png, lines)
        ms, text = page_engine(png, RUNS)
        rows.append(("page engine (web view, warm worker)", ms, accuracy(text, truth)))
        if PEER:
            ms, text = library(png, RUNS)
            rows.append(("libtesseract C++ API (OEM 1, warm, 1 thread)", ms, accuracy(text, truth)))
        else:
            rows.append(("libtesseract C++ API: not built (no libtesseract-dev)", float("nan"), float("nan")))
        for single in (False, True):
            ms, text = command_line(png, RUNS, single)
            label = "tesseract command line%s" % (" (OMP_THREAD_LIMIT=1)" if single else "")
            rows.append((label, ms, accuracy(text, truth)))
    print("OCR of a 1920x1080 screenshot, %d lines, %d words; median of %d runs" % (LINES, WORDS, RUNS))
    print("%-50s %10s %10s" % ("engine", "median ms", "words"))
    for label, ms, acc in rows:
        print("%-50s %10.0f %9.1f%%" % (label, ms, acc * 100))


if __name__ == "__main__":
    main()

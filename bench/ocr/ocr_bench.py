#!@QV_BENCH_PYTHON@
"""Text recognition of a 1920x1080 screenshot of text: 44 lines of 16 px
DejaVu Sans rendered by ImageMagick, 738 words whose truth is known.

Three engines on the same PNG:
- the page engine, twice in the same main page and in turns: the product
  path (the editor's OCR button, warm worker, timed inside the page from the
  click to the dialog, preprocessing included) and the engine called
  directly (a worker of its own on the same served engine and language data,
  the PNG's bytes as they are, nothing on screen changing meanwhile). Beside
  each, the CPU time the web process and the application process spent on
  it: what the page costs around the engine shows as the difference;
- libtesseract through its C++ API (LSTM only, warm), a bench-only peer;
- the tesseract command line, with and without OMP_THREAD_LIMIT=1 (its
  OpenMP threads fight for busy cores; the faster of the two counts).

Prints the median time of each and its word accuracy (truth words matched,
as a multiset, over all truth words), and the load average around the run.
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
from main_page import first_paste  # noqa: E402
from webdriver import _children  # noqa: E402

RUNS = int(os.environ.get("OCR_BENCH_RUNS", "5"))
LINES, WORDS = 44, 738
TICKS = os.sysconf("SC_CLK_TCK")
VOCABULARY = ("screen capture region window editor export annotation arrow blur pixel monitor shortcut tray "
              "upload history translate language image border shadow padding gradient preset crop zoom layer "
              "select copy paste save format quality counter template folder desktop picture settings theme "
              "toolbar panel canvas stage record frame scroll stitch result dialog button toast message").split()

# A worker of the page engine's own, spoken to directly: the served worker
# script, cores and language data, LSTM only, as the OCR button's worker is
# configured. Kept on the window so that later runs find it warm.
DIRECT = """
const done = arguments[arguments.length - 1];
const url = document.querySelector('[data-editor-canvas]').dataset.imageUrl;
const bench = window.__ocrBenchWorker ??= (() => {
  const worker = new Worker('/tess/worker.min.js');
  const pending = new Map();
  let next = 0;
  worker.onmessage = ({data}) => {
    const key = data.action + '-' + data.jobId;
    const job = pending.get(key);
    if (!job || data.status === 'progress') return;
    pending.delete(key);
    if (data.status === 'resolve') job.resolve(data.data); else job.reject(new Error(String(data.data)));
  };
  const run = (action, payload) => new Promise((resolve, reject) => {
    const jobId = 'bench-' + ++next;
    pending.set(action + '-' + jobId, {resolve, reject});
    worker.postMessage({workerId: 'bench', jobId, action, payload});
  });
  const ready = run('load', {options: {lstmOnly: true, corePath: '/tess/', logging: false}})
    .then(() => run('loadLanguage', {langs: ['eng'], options: {langPath: '/tess/lang/', gzip: true, lstmOnly: true}}))
    .then(() => run('initialize', {langs: 'eng', oem: 1, config: {}}));
  return {run, ready};
})();
bench.ready.then(async () => {
  const start = performance.now();
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const data = await bench.run('recognize', {image: bytes, options: {}, output: {blocks: true}});
  done({ms: performance.now() - start, text: data.text ?? ''});
}, (e) => done({error: String(e)}));
"""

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


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def app_processes(app):
    """The application's process and its web process, found below this run's WebDriver."""
    found = {}
    for pid in _children(app.driver.proc.pid):
        found.setdefault("app", pid)
        for child in _children(pid):
            with open("/proc/%d/comm" % child) as f:
                if f.read().startswith("WebKitWebProces"):
                    found.setdefault("web", child)
    return found


def cpu_seconds(pids):
    return {role: cpu_ticks(pid) / TICKS for role, pid in pids.items()}


def timed(app, pids, script):
    before = cpu_seconds(pids)
    result = app.session.execute_async(script, timeout=300)
    after = cpu_seconds(pids)
    result["cpu"] = {role: after[role] - before[role] for role in pids}
    return result


def page_engine(png, runs):
    """Product path and direct engine call in turns, each warmed once; answers {path: (ms, cpu, text)}."""
    with open(png, "rb") as f:
        data = f.read()
    with App(binary=BINARY) as app:
        app.switch_to_label("main")
        app.wait_loaded()
        wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"canvas-box\"]');"), 20, what="the editor")
        first_paste(app, data)
        pids = app_processes(app)
        samples = {"product": [], "direct": []}
        texts = {}
        for i in range(runs + 1):
            wait_for(lambda: app.js("return !document.querySelector('[data-ocr-state]') &&"
                                    " !document.querySelector('[data-action=\"ocr\"]').disabled;"), 20, what="OCR ready")
            result = timed(app, pids, SCAN)
            if result["state"] != "text":
                raise RuntimeError("the page engine answered %r" % result)
            texts["product"] = result["text"]
            if i > 0:  # the first run starts the worker
                samples["product"].append(result)
            result = timed(app, pids, DIRECT)
            if "error" in result:
                raise RuntimeError("the direct engine call failed: %s" % result["error"])
            texts["direct"] = result["text"]
            if i > 0:
                samples["direct"].append(result)
    return {path: (statistics.median(r["ms"] for r in rs),
                   {role: statistics.median(r["cpu"][role] for r in rs) for role in pids}, texts[path])
            for path, rs in samples.items()}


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
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "text-1920x1080.png")
        render(png, lines)
        page = page_engine(png, RUNS)
        for path, label in (("product", "page engine: OCR button to dialog"),
                            ("direct", "page engine: direct call, same page")):
            ms, cpu, text = page[path]
            rows.append((label, ms, accuracy(text, truth), cpu))
        if PEER:
            ms, text = library(png, RUNS)
            rows.append(("libtesseract C++ API (OEM 1, warm, 1 thread)", ms, accuracy(text, truth), None))
        else:
            rows.append(("libtesseract C++ API: not built (no libtesseract-dev)", float("nan"), float("nan"), None))
        for single in (False, True):
            ms, text = command_line(png, RUNS, single)
            label = "tesseract command line%s" % (" (OMP_THREAD_LIMIT=1)" if single else "")
            rows.append((label, ms, accuracy(text, truth), None))
    load_after = os.getloadavg()
    print("OCR of a 1920x1080 screenshot, %d lines, %d words; median of %d runs" % (LINES, WORDS, RUNS))
    print("load average %s before, %s after" % tuple("/".join("%.2f" % v for v in load)
                                                    for load in (load_before, load_after)))
    print("%-46s %10s %8s %10s %10s" % ("engine", "median ms", "words", "web cpu s", "app cpu s"))
    for label, ms, acc, cpu in rows:
        cpu_cells = ("%10.2f %10.2f" % (cpu.get("web", float("nan")), cpu.get("app", float("nan")))) if cpu else ""
        print("%-46s %10.0f %7.1f%% %s" % (label, ms, acc * 100, cpu_cells))
    product = rows[0]
    cli = min((r for r in rows if r[0].startswith("tesseract")), key=lambda r: r[1])
    print("aim: OCR button / fastest command line: time %.2f (no slower: <= 1.00), words %+.1f points"
          " (at least as good: >= 0)" % (product[1] / cli[1], (product[2] - cli[2]) * 100))


if __name__ == "__main__":
    main()

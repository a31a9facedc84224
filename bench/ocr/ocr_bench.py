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
- the page engine's WebAssembly core (its SIMD build) in Node, warm: the
  same WebAssembly in another JavaScript engine;
- the tesseract command line, with and without OMP_THREAD_LIMIT=1 (its
  OpenMP threads fight for busy cores; the faster of the two counts).

The installed English data is the small "fast" network, while the page
engine carries the larger 4.0.0_best_int one; libtesseract and the command
line run with both, the page's unpacked into a folder of its own, so that
the same network can be compared natively and in the page.

Prints the median time of each, its CPU time and its word accuracy (truth
words matched, as a multiset, over all truth words), and the load average
around the run. The command-line runs alternate between their variants.
"""
import collections
import gzip
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = "@PROJECT_SOURCE_DIR@"
BINARY = os.environ.get("QUORVANE_BINARY", "@CMAKE_BINARY_DIR@/quorvane")
PEER = "@QV_OCR_PEER@"
NODE_PEER = os.path.join(SOURCE, "bench", "ocr", "ocr_wasm_node_peer.cjs")
WASM_CORE = os.path.join(SOURCE, "web", "node_modules", "tesseract.js-core", "tesseract-core-simd-lstm.js")
PAGE_MODEL = os.path.join("@QV_WEB_DIST@", "tess", "lang", "eng.traineddata.gz")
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


def worker_ticks(pid):
    """CPU ticks of the web process's worker threads, where the engine runs."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                raw = f.read()
        except OSError:  # the thread ended meanwhile
            continue
        name, fields = raw[raw.index("(") + 1:raw.rindex(")")], raw.rsplit(")", 1)[1].split()
        if name.startswith("WebCore: Worker"):
            total += int(fields[11]) + int(fields[12])
    return total


def cpu_seconds(pids):
    seconds = {role: cpu_ticks(pid) / TICKS for role, pid in pids.items()}
    if "web" in pids:
        seconds["worker"] = worker_ticks(pids["web"]) / TICKS
    return seconds


def timed(app, pids, script):
    before = cpu_seconds(pids)
    result = app.session.execute_async(script, timeout=300)
    after = cpu_seconds(pids)
    result["cpu"] = {role: after[role] - before[role] for role in after}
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
                   {role: statistics.median(r["cpu"][role] for r in rs) for role in rs[0]["cpu"]}, texts[path])
            for path, rs in samples.items()}


def command_lines(png, runs, models):
    """Every model with and without OMP_THREAD_LIMIT=1, in turns; answers {(model, single): (ms, cpu s, text)}."""
    variants = [(model, single) for model in models for single in (False, True)]
    samples = {v: [] for v in variants}
    texts = {}
    for _ in range(runs):
        for model, single in variants:
            env = dict(os.environ)
            if single:
                env["OMP_THREAD_LIMIT"] = "1"
            args = ["tesseract", png, "stdout", "--oem", "1", "-l", "eng"]
            if models[model]:
                args += ["--tessdata-dir", models[model]]
            start = time.perf_counter()
            proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            out = proc.stdout.read()
            _, status, usage = os.wait4(proc.pid, 0)
            ms = (time.perf_counter() - start) * 1000
            proc.returncode = os.waitstatus_to_exitcode(status)
            if proc.returncode != 0:
                raise RuntimeError("tesseract %s exited with %d" % (" ".join(args), proc.returncode))
            samples[(model, single)].append((ms, usage.ru_utime + usage.ru_stime))
            texts[(model, single)] = out
    return {v: (statistics.median(ms for ms, _ in samples[v]), statistics.median(cpu for _, cpu in samples[v]), texts[v])
            for v in variants}


def library(png, runs, tessdata):
    return peer([PEER, png, str(runs)] + ([tessdata] if tessdata else []))


def peer(args):
    """Runs a peer that prints its median ms and CPU ms, then the text."""
    out = subprocess.run(args, capture_output=True, text=True, check=True, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    first, _, text = out.stdout.partition("\n")
    ms, cpu_ms = (float(v) for v in first.split())
    return ms, cpu_ms / 1000, text


def main():
    lines = truth_lines()
    truth = " ".join(lines).split()
    assert len(truth) == WORDS
    rows = []  # (label, ms, accuracy, cpu seconds by process, model)
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "text-1920x1080.png")
        render(png, lines)
        page_data = os.path.join(tmp, "page-model")
        os.mkdir(page_data)
        with gzip.open(PAGE_MODEL) as packed, open(os.path.join(page_data, "eng.traineddata"), "wb") as unpacked:
            unpacked.write(packed.read())
        models = {"fast": None, "page": page_data}
        page = page_engine(png, RUNS)
        for path, label in (("product", "page engine: OCR button to dialog"),
                            ("direct", "page engine: direct call, same page")):
            ms, cpu, text = page[path]
            rows.append((label, ms, accuracy(text, truth), cpu, "page"))
        for model in models:
            if PEER:
                ms, cpu, text = library(png, RUNS, models[model])
                rows.append(("libtesseract C++ API (OEM 1, warm, 1 thread)", ms, accuracy(text, truth), {"process": cpu}, model))
            else:
                rows.append(("libtesseract C++ API: not built (no libtesseract-dev)", float("nan"), float("nan"), {}, model))
        node = shutil.which("node")
        if node and os.path.exists(WASM_CORE):
            ms, cpu, text = peer([node, NODE_PEER, WASM_CORE, os.path.join(page_data, "eng.traineddata"), png, str(RUNS)])
            rows.append(("page's WebAssembly core (SIMD) in Node, warm", ms, accuracy(text, truth), {"process": cpu}, "page"))
        else:
            rows.append(("page's WebAssembly core in Node: no node or core", float("nan"), float("nan"), {}, "page"))
        for (model, single), (ms, cpu, text) in command_lines(png, RUNS, models).items():
            label = "tesseract command line%s" % (" (OMP_THREAD_LIMIT=1)" if single else "")
            rows.append((label, ms, accuracy(text, truth), {"process": cpu}, model))
    load_after = os.getloadavg()
    print("OCR of a 1920x1080 screenshot, %d lines, %d words; median of %d runs" % (LINES, WORDS, RUNS))
    print("load average %s before, %s after" % tuple("/".join("%.2f" % v for v in load)
                                                    for load in (load_before, load_after)))
    print("models: fast = the installed eng.traineddata, page = the page engine's 4.0.0_best_int")
    print("%-46s %-5s %10s %8s %10s %10s %10s" % ("engine", "model", "median ms", "words", "cpu s", "worker s",
                                                 "app cpu s"))
    for label, ms, acc, cpu, model in rows:
        own = cpu.get("web", cpu.get("process", float("nan")))
        extra = ("%10.2f %10.2f" % (cpu["worker"], cpu["app"])) if "app" in cpu else ""
        print("%-46s %-5s %10.0f %7.1f%% %10.2f %s" % (label, model, ms, acc * 100, own, extra))
    print("(cpu s: the web process for the page engine, else the engine's own process;"
          " worker s: the web process's worker threads, where the engine runs)")
    product, direct = rows[0], rows[1]

    def fastest_cli(model):
        return min((r for r in rows if r[0].startswith("tesseract") and r[4] == model), key=lambda r: r[1])

    cli = fastest_cli("fast")
    print("aim: OCR button / fastest command line: time %.2f (no slower: <= 1.00), words %+.1f points"
          " (at least as good: >= 0)" % (product[1] / cli[1], (product[2] - cli[2]) * 100))
    same = fastest_cli("page")
    print("same network: OCR button / fastest command line %.2f, direct call / fastest command line %.2f"
          % (product[1] / same[1], direct[1] / same[1]))
    native = [r for r in rows if r[0].startswith("libtesseract C++") and r[4] == "page"]
    if native:
        print("same network, engine CPU: direct call's worker in the page / libtesseract %.2f"
              % (direct[3]["worker"] / native[0][3]["process"]))


if __name__ == "__main__":
    main()

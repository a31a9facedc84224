"""Where a load's time goes, read from the page itself: the picture's load
event, every draw of the full-size picture into a canvas (the first one pays
its decoding), every layer draw, and the animation frames, each relative to
the moment the bytes were handed over. The hooks only observe; a page that
never draws a layer or a picture simply reports none."""
import statistics

# Installs the hooks once per page; `begin()` starts a new sample's record.
HOOKS = """
if (!window.__loadStages) {
  const rec = { start: 0, loads: [], draws: [], layers: [], frames: [], watching: new Set() };
  const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
  Object.defineProperty(HTMLImageElement.prototype, 'src', {
    configurable: true,
    get() { return src.get.call(this); },
    set(value) {
      if (String(value).startsWith('blob:')) {
        const set = performance.now();
        this.addEventListener('load', () => rec.loads.push({ set: set - rec.start, at: performance.now() - rec.start }), { once: true });
      }
      src.set.call(this, value);
    },
  });
  const drawImage = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (image, ...rest) {
    const big = image && (image.naturalWidth || image.width) >= 3000;
    const t = big ? performance.now() : 0;
    const out = drawImage.call(this, image, ...rest);
    if (big) rec.draws.push({ at: t - rec.start, ms: performance.now() - t, into: this.canvas.width + 'x' + this.canvas.height });
    return out;
  };
  const watchLayers = () => {
    for (const stage of window.Konva ? window.Konva.stages : []) {
      for (const layer of stage.getLayers()) {
        if (rec.watching.has(layer)) continue;
        rec.watching.add(layer);
        let began = 0;
        layer.on('beforeDraw', () => { began = performance.now(); });
        layer.on('draw', () => rec.layers.push({ name: layer.name() || 'layer', at: began - rec.start, ms: performance.now() - began }));
      }
    }
  };
  const tick = (stamp) => { if (rec.running) { rec.frames.push(stamp - rec.start); watchLayers(); requestAnimationFrame(tick); } };
  window.__loadStages = {
    begin() {
      watchLayers();
      Object.assign(rec, { start: performance.now(), loads: [], draws: [], layers: [], frames: [], running: true });
      requestAnimationFrame(tick);
      return rec.start;
    },
    end() {
      rec.running = false;
      return { loads: rec.loads, draws: rec.draws, layers: rec.layers, frames: rec.frames };
    },
  };
}
"""


def stages(record, total_ms):
    """One sample's split (ms after the bytes were handed over): until the picture's URL was set (the
    Blob and whatever ran before), until it had loaded, its full-size draws into a canvas (the first one
    decodes it), the layer draws before the frame, and the frame."""
    before = [d for d in record["draws"] if d["at"] < total_ms]
    layers = [d for d in record["layers"] if d["at"] < total_ms]
    nan = float("nan")
    # a load handler that draws at once ends after the draw: its start is the load
    marks = [record["loads"][0]["at"]] if record["loads"] else []
    marks += [before[0]["at"]] if before else []
    loaded = min(marks) if marks else nan
    return {
        "url set": record["loads"][0]["set"] if record["loads"] else nan,
        "loaded": loaded,
        "first picture draw at": before[0]["at"] if before else nan,
        "first picture draw ms": before[0]["ms"] if before else nan,
        "picture draws": len(before),
        "layer draws": len(layers),
        "layer draw ms": sum(d["ms"] for d in layers),
        "loaded to frame": total_ms - loaded,
        "frame": total_ms,
    }


def print_split(title, samples):
    """Medians of each stage over a page's samples."""
    if not samples:
        return
    keys = list(samples[0].keys())
    print(title)
    for key in keys:
        values = [s[key] for s in samples if s[key] == s[key]]
        if values:
            print("  %-24s %9.1f" % (key, statistics.median(values)))

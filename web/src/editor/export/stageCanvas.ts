// The stage drawn into a canvas of its own, for encoding. Konva's own
// toCanvas gives every layer, empty or not, two fresh canvases of the full
// size in the web view's default (GPU) mode; an export reads its pixels back
// once, on the CPU, and on a machine rendering without a GPU the deferred
// drawing and read-back of those canvases took seconds at 4K. Here every
// canvas is a CPU one, one layer canvas and one buffer serve all layers, and
// layers with nothing visible are skipped. Each layer is still drawn apart and
// then laid over the others, so its blend modes (the highlighter's multiply,
// a mask's erasing) act within the layer, as on screen. Every canvas-sized
// pass counts at 4K (a new canvas, a clear, a copy each cost about as much as
// the whole picture's drawing): the first layer is drawn straight into the
// output, the buffer is made only for a shape that uses it, and a layer
// holding only idle selection handles is skipped.
import type Konva from "konva";
import { SceneCanvas } from "konva/lib/Canvas";
import { timed } from "../../lib/timing";
import { dataUrlToBytes } from "./exportErrors";
import { encodeCanvasFastPng } from "./fastPng";

export interface StageRegion {
  x?: number;
  y?: number;
  width?: number;
  height?: number;
}

function cpuCanvas(width: number, height: number, pixelRatio: number): SceneCanvas {
  return new SceneCanvas({ width, height, pixelRatio, willReadFrequently: true });
}

/** Gives a canvas's memory back now rather than when it is collected. */
export function releaseCanvas(canvas: SceneCanvas | null): void {
  if (!canvas) return;
  canvas._canvas.width = 1;
  canvas._canvas.height = 1;
}

// A transformer without nodes stands far outside every canvas: its handles draw nothing.
const idleHandle = (node: Konva.Node) => (node.findAncestor("Transformer") as Konva.Transformer | undefined)?.nodes().length === 0;
const drawsSomething = (layer: Konva.Layer) =>
  layer.findOne((n: Konva.Node) => n.nodeType === "Shape" && n.isVisible() && !idleHandle(n)) !== undefined;

// Konva's own test for a shape drawn through the buffer canvas (fill and
// stroke under opacity or shadow), and whether it is drawn from its cache.
type BufferedShape = { _useBufferCanvas(): boolean; _getCanvasCache(): unknown };
const needsBuffer = (layer: Konva.Layer) =>
  layer.findOne((n: Konva.Node) => {
    if (n.nodeType !== "Shape" || !n.isVisible()) return false;
    const shape = n as unknown as BufferedShape;
    return !shape._getCanvasCache() && shape._useBufferCanvas();
  }) !== undefined;

/** The stage's visible layers over the region (the whole stage by default) at the pixel ratio. */
export function drawStage(stage: Konva.Stage, region: StageRegion, pixelRatio: number): SceneCanvas {
  const x = region.x ?? 0;
  const y = region.y ?? 0;
  const width = region.width || stage.width();
  const height = region.height || stage.height();
  const out = cpuCanvas(width, height, pixelRatio);
  let layerCanvas: SceneCanvas | null = null;
  let buffer: SceneCanvas | null = null;
  try {
    let empty = true;
    for (const layer of stage.getLayers()) {
      if (!layer.isVisible() || !drawsSomething(layer)) continue;
      // The first layer drawn over nothing is what laying it over nothing would give.
      const target = empty ? out : (layerCanvas ??= cpuCanvas(width, height, pixelRatio));
      // Every canvas of a screen's size costs its allocation and first touch: the buffer is made only when used.
      if (needsBuffer(layer)) buffer ??= cpuCanvas(width + Math.abs(x), height + Math.abs(y), pixelRatio);
      const context = target.getContext();
      // A new canvas is clear already; the layer's own clearing (a canvas-sized pass) is not repeated.
      if (!empty) context.clear();
      const clears = layer.clearBeforeDraw();
      layer.clearBeforeDraw(false);
      context.save();
      try {
        context.translate(-x, -y);
        layer.drawScene(target, undefined, buffer ?? undefined);
      } finally {
        context.restore();
        layer.clearBeforeDraw(clears);
      }
      if (!empty) out.getContext()._context.drawImage(target._canvas, 0, 0, width, height);
      empty = false;
    }
    return out;
  } catch (e) {
    releaseCanvas(out);
    throw e;
  } finally {
    releaseCanvas(layerCanvas);
    releaseCanvas(buffer);
  }
}

export interface StageImageOptions extends StageRegion {
  mimeType: string;
  quality?: number;
  pixelRatio?: number;
}

/** The stage drawn over the region and encoded; the canvas is let go afterwards. */
function encodeStage<T>(stage: Konva.Stage, region: StageRegion, pixelRatio: number, encode: (canvas: SceneCanvas) => T): T {
  const canvas = timed("export:render", () => drawStage(stage, region, pixelRatio));
  try {
    return timed("export:encode", () => encode(canvas));
  } finally {
    releaseCanvas(canvas);
  }
}

/** A data URL of the stage, as Konva's toDataURL gives it, drawn on CPU canvases. */
export function stageDataUrl(stage: Konva.Stage, options: StageImageOptions): string {
  const { mimeType, quality, pixelRatio, ...region } = options;
  return encodeStage(stage, region, pixelRatio ?? 1, (canvas) => canvas.toDataURL(mimeType, quality ?? null));
}

/** The stage's region as PNG bytes: the fast encoder when ready, else the web view's. */
export function stagePngBytes(stage: Konva.Stage, region: StageRegion, pixelRatio: number): Uint8Array {
  return encodeStage(stage, region, pixelRatio, (canvas) => encodeCanvasFastPng(canvas._canvas) ?? dataUrlToBytes(canvas.toDataURL("image/png", null)));
}

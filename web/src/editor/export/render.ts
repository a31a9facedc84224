// Rendering the canvas stage into an image: the UI-only nodes hidden, the
// view reset to the origin at scale 1, and everything put back afterwards,
// also when the render fails.
import type Konva from "konva";
import { Konva as KonvaGlobal } from "konva/lib/Global";
import { invoke } from "../../native";
import type { Annotation } from "../document/annotationTypes";
import { base64ToBytes, bytesToBase64, dataUrlToBase64, dataUrlToBytes } from "./exportErrors";
import { stageDataUrl, stagePngBytes, type StageRegion } from "./stageCanvas";

export type RenderFormat = "png" | "jpeg" | "webp";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ExportDocument {
  source: { width: number; height: number; imageElement: HTMLImageElement | null; objectUrl: string | null };
  annotations: Annotation[];
}

export interface RenderOptions {
  format: RenderFormat;
  quality?: number;
  pixelRatio?: number;
  cropRect?: Rect | null;
  canvasWidth?: number;
  canvasHeight?: number;
  document?: ExportDocument;
}

/** Nodes that are drawn for editing only and never exported. */
const UI_ONLY_NAMES = ["callout-anchor", "checkerboard-pattern", "watermark-transformer", "visual-only"];

export type SavedVisibility = Array<{ node: Konva.Node; visible: boolean | undefined }>;

export function hideExportUiNodes(stage: Konva.Stage): SavedVisibility {
  const saved: SavedVisibility = [];
  try {
    for (const name of UI_ONLY_NAMES) {
      for (const node of stage.find(`.${name}`)) {
        saved.push({ node, visible: node.visible() });
        node.visible(false);
      }
    }
  } catch (e) {
    restoreExportUiNodes(stage, saved);
    throw e;
  }
  return saved;
}

export function restoreExportUiNodes(_stage: Konva.Stage, saved: SavedVisibility): void {
  for (const { node, visible } of saved) node.visible(visible ?? true);
}

const normaliseIntensity = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 1);
const isVisible = (a: Annotation) => a.visible !== false;

/** The signature the blur filter records for the source it was drawn from. */
export function sourceSignatureOf(document: ExportDocument): string {
  const s = document.source;
  return `${s.objectUrl ?? ""}:${s.width}x${s.height}`;
}

let signatureOf: (document: ExportDocument) => string = sourceSignatureOf;
/** The blur tool installs its own source signature. */
export function setSourceSignature(fn: ((document: ExportDocument) => string) | null): void {
  signatureOf = fn ?? sourceSignatureOf;
}

export function assertDestructiveEffectsReady(stage: Konva.Stage, document: ExportDocument): void {
  const blurs = document.annotations.filter((a) => a.type === "blur" && isVisible(a));
  const img = document.source.imageElement;
  if (blurs.length > 0 && (!img || !img.complete || !(img.naturalWidth > 0) || !Number.isFinite(img.naturalWidth)))
    throw new Error("Source image is not ready for destructive export");
  const nodes = stage.find(".destructive-effect");
  const prefix = "Destructive annotation filter is not ready for export: ";
  if (blurs.length === 0 && nodes.length > 0) throw new Error(`${prefix}stale node`);
  if (blurs.length !== nodes.length) throw new Error(`${prefix}node count mismatch`);
  const signature = signatureOf(document);
  for (const a of blurs) {
    const type = a.effectType ?? "blur";
    const matching = nodes.filter(
      (n) =>
        n.getAttr("annotationId") === a.id &&
        n.getAttr("sourceSignature") === signature &&
        n.getAttr("effectType") === type &&
        normaliseIntensity(n.getAttr("effectIntensity")) === normaliseIntensity(a.intensity),
    );
    if (matching.length !== 1 || !matching[0].isCached() || !matching[0].visible()) throw new Error(`${prefix}signature mismatch`);
  }
}

const MIME: Record<RenderFormat, string> = { png: "image/png", jpeg: "image/jpeg", webp: "image/webp" };

/**
 * Runs `produce` with the stage at the origin at scale 1, the UI-only nodes
 * hidden, over the region the options name; everything is put back
 * afterwards, also when producing fails.
 */
function withExportStage<T>(stage: Konva.Stage, options: RenderOptions, produce: (region: StageRegion) => T): T {
  if (options.document) assertDestructiveEffectsReady(stage, options.document);
  // Everything changed here is put back before the task ends and the export
  // draws into canvases of its own: the layers on screen stay as they are, so
  // none is redrawn for the changes (a frame of redrawn layers for nothing).
  const autoDraw = KonvaGlobal.autoDrawEnabled;
  KonvaGlobal.autoDrawEnabled = false;
  const unmute = muteLayerRedraws(stage);
  try {
    const position = stage.position();
    const scale = stage.scale();
    const saved = hideExportUiNodes(stage);
    const region: StageRegion = options.cropRect
      ? { x: options.cropRect.x, y: options.cropRect.y, width: options.cropRect.width, height: options.cropRect.height }
      : options.canvasWidth && options.canvasHeight
        ? { x: 0, y: 0, width: options.canvasWidth, height: options.canvasHeight }
        : {};
    let failure: unknown = null;
    let result: T | undefined;
    try {
      // The layers are drawn into canvases of their own; drawing the on-screen
      // stage at full size first would only be thrown away.
      stage.position({ x: 0, y: 0 });
      stage.scale({ x: 1, y: 1 });
      result = produce(region);
    } catch (e) {
      failure = e ?? new Error("Stage render failed");
    }
    let restoreFailure: unknown = null;
    const attempt = (step: () => void) => {
      try {
        step();
      } catch (e) {
        restoreFailure ??= e;
      }
    };
    attempt(() => stage.position(position));
    attempt(() => stage.scale(scale));
    attempt(() => restoreExportUiNodes(stage, saved));
    unmute();
    // Something that could not be put back shows as the stage now is.
    if (restoreFailure) attempt(() => stage.batchDraw());
    if (failure) throw failure;
    if (restoreFailure) throw restoreFailure;
    return result as T;
  } finally {
    unmute();
    KonvaGlobal.autoDrawEnabled = autoDraw;
  }
}

// A transformer follows its nodes when the stage moves and asks its layer for
// a redraw itself, whatever the automatic drawing: the stage is back before
// the task ends, and a redrawn layer would repaint the whole canvas for
// nothing.
function muteLayerRedraws(stage: Konva.Stage): () => void {
  const layers = stage.getLayers().map((layer) => ({ layer, own: Object.prototype.hasOwnProperty.call(layer, "batchDraw") ? layer.batchDraw : null }));
  for (const { layer } of layers) layer.batchDraw = () => layer;
  let done = false;
  return () => {
    if (done) return;
    done = true;
    for (const { layer, own } of layers) {
      if (own) layer.batchDraw = own;
      else delete (layer as Partial<Konva.Layer>).batchDraw;
    }
  };
}

export function renderStageToDataUrl(stage: Konva.Stage, options: RenderOptions): string {
  const lossy = options.format === "jpeg" || options.format === "webp";
  return withExportStage(stage, options, (region) =>
    stageDataUrl(stage, {
      mimeType: MIME[options.format],
      ...(lossy ? { quality: options.quality } : {}),
      pixelRatio: options.pixelRatio ?? 1,
      ...region,
    }),
  );
}

let webpSupport: boolean | null = null;
export function supportsWebpEncoding(): boolean {
  if (webpSupport !== null) return webpSupport;
  try {
    const canvas = document.createElement("canvas");
    canvas.width = 1;
    canvas.height = 1;
    webpSupport = canvas.toDataURL("image/webp").startsWith("data:image/webp");
  } catch {
    webpSupport = false;
  }
  return webpSupport;
}
/** For tests: forget the measured answer. */
export function resetWebpSupport(value: boolean | null = null): void {
  webpSupport = value;
}

export async function convertToWebp(bytes: Uint8Array, quality?: number): Promise<Uint8Array> {
  const reply = await invoke<string>("convert_to_webp", { imageData: bytesToBase64(bytes), quality: quality ?? null });
  return base64ToBytes(reply);
}

export async function exportStageImage(stage: Konva.Stage, options: RenderOptions): Promise<Uint8Array> {
  if (options.format === "webp" && !supportsWebpEncoding()) {
    const png = dataUrlToBytes(renderStageToDataUrl(stage, { ...options, format: "png" }));
    return convertToWebp(png, options.quality);
  }
  return dataUrlToBytes(renderStageToDataUrl(stage, options));
}

/**
 * An encoded image as the Base64 its data URL carries, for the core to write;
 * `webp` marks a PNG the core writes as WebP at that quality.
 */
export interface EncodedImage {
  base64: string;
  webp?: { quality?: number };
}

/** As exportStageImage, but the image stays the Base64 the canvas gave: saving sends it as it is. */
export function exportStageEncoded(stage: Konva.Stage, options: RenderOptions): EncodedImage {
  if (options.format === "webp" && !supportsWebpEncoding())
    return { base64: dataUrlToBase64(renderStageToDataUrl(stage, { ...options, format: "png" })), webp: { quality: options.quality } };
  return { base64: dataUrlToBase64(renderStageToDataUrl(stage, options)) };
}

function checkRect(rect: Rect, label: string): void {
  if (![rect.x, rect.y, rect.width, rect.height].every(Number.isFinite)) throw new Error(`${label} must contain finite coordinates`);
  if (!(rect.width > 0 && rect.height > 0)) throw new Error(`${label} must have positive dimensions`);
}

const PNG_DATA_URL = /^data:image\/png;base64,[A-Za-z0-9+/]+={0,2}$/;

type AnnotatedImageArgs = { stage: Konva.Stage; document: ExportDocument; cropRect?: Rect | null; pixelRatio?: number };

/** The crop within the source bounds and the pixel ratio, checked with the stage's effects. */
function annotatedRegion(args: AnnotatedImageArgs): { cropRect: Rect; pixelRatio: number } {
  const { document } = args;
  const source = { x: 0, y: 0, width: document.source.width, height: document.source.height };
  checkRect(source, "Source bounds");
  const crop = args.cropRect ?? source;
  checkRect(crop, "Crop");
  const x = Math.max(crop.x, source.x);
  const y = Math.max(crop.y, source.y);
  const right = Math.min(crop.x + crop.width, source.x + source.width);
  const bottom = Math.min(crop.y + crop.height, source.y + source.height);
  if (!(right > x && bottom > y)) throw new Error("Crop does not intersect source bounds");
  const pixelRatio = args.pixelRatio ?? 1;
  if (!(Number.isFinite(pixelRatio) && pixelRatio > 0)) throw new Error("Pixel ratio must be positive");
  assertDestructiveEffectsReady(args.stage, document);
  return { cropRect: { x, y, width: right - x, height: bottom - y }, pixelRatio };
}

/** A PNG of the annotated source image, clipped to the crop within it. */
export function renderAnnotatedImage(args: AnnotatedImageArgs): string {
  const region = annotatedRegion(args);
  const url = renderStageToDataUrl(args.stage, { format: "png", ...region });
  if (!PNG_DATA_URL.test(url)) throw new Error("Stage returned an invalid PNG data URL");
  return url;
}

/**
 * The same picture as `renderAnnotatedImage`, as the PNG's bytes, written by
 * the fast encoder when it is ready (an image on its way to the clipboard).
 */
export function renderAnnotatedPng(args: AnnotatedImageArgs): Uint8Array {
  const region = annotatedRegion(args);
  return withExportStage(args.stage, { format: "png", ...region }, (r) => stagePngBytes(args.stage, r, region.pixelRatio));
}

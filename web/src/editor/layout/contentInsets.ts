import type { ContentInsets } from "./canvasLayout";

export const NO_INSETS: ContentInsets = { top: 0, right: 0, bottom: 0, left: 0, confidence: 0 };
const ANALYSIS_SIDE = 256;
const COLOUR_TOLERANCE = 30;

/** The size the picture is analysed at: the longer side fits 256 px (small pictures grow). */
export function analysisSize(width: number, height: number): { width: number; height: number } {
  const factor = Math.min(ANALYSIS_SIDE / width, ANALYSIS_SIDE / height);
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) };
}

/** How much uniform border an RGBA buffer has on each side, as fractions of its size. */
export function insetsFromPixels(data: ArrayLike<number>, w: number, h: number): ContentInsets {
  const at = (x: number, y: number) => (y * w + x) * 4;
  const corners = [at(0, 0), at(w - 1, 0), at(0, h - 1), at(w - 1, h - 1)];
  const bg = [0, 1, 2].map((c) => Math.round(corners.reduce((sum, i) => sum + data[i + c], 0) / 4));
  const differs = (x: number, y: number) => {
    const i = at(x, y);
    return Math.abs(data[i] - bg[0]) + Math.abs(data[i + 1] - bg[1]) + Math.abs(data[i + 2] - bg[2]) > COLOUR_TOLERANCE;
  };
  const rowBusy = (y: number) => {
    let n = 0;
    for (let x = 0; x < w; x += 2) if (differs(x, y)) n++;
    return n > w / 8;
  };
  const columnBusy = (x: number) => {
    let n = 0;
    for (let y = 0; y < h; y += 2) if (differs(x, y)) n++;
    return n > h / 8;
  };
  const first = (count: number, busy: (i: number) => boolean, fromEnd: boolean) => {
    for (let k = 0; k < count; k++) {
      const i = fromEnd ? count - 1 - k : k;
      if (busy(i)) return fromEnd ? count - 1 - i : i;
    }
    return null;
  };
  const top = first(h, rowBusy, false);
  const bottom = first(h, rowBusy, true);
  const left = first(w, columnBusy, false);
  const right = first(w, columnBusy, true);
  const insets = {
    top: top === null ? 0 : top / h,
    bottom: bottom === null ? 0 : bottom / h,
    left: left === null ? 0 : left / w,
    right: right === null ? 0 : right / w,
  };
  const values = [insets.top, insets.right, insets.bottom, insets.left];
  return { ...insets, confidence: Math.min(1, 5 * (Math.max(...values) - Math.min(...values))) };
}

export async function detectContentInsets(picture: HTMLImageElement | ImageBitmap): Promise<ContentInsets> {
  const width = "naturalWidth" in picture ? picture.naturalWidth : picture.width;
  const height = "naturalHeight" in picture ? picture.naturalHeight : picture.height;
  if (!(width > 0) || !(height > 0)) return NO_INSETS;
  const size = analysisSize(width, height);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return NO_INSETS;
  ctx.drawImage(picture, 0, 0, size.width, size.height);
  const { data } = ctx.getImageData(0, 0, size.width, size.height);
  return insetsFromPixels(data, size.width, size.height);
}

/** Results per screenshot URL; when full the oldest entry goes first. */
export class InsetCache {
  private readonly entries = new Map<string, ContentInsets>();
  constructor(private readonly limit = 20) {}
  get(key: string): ContentInsets | undefined {
    return this.entries.get(key);
  }
  set(key: string, value: ContentInsets): void {
    if (!this.entries.has(key) && this.entries.size >= this.limit) {
      const oldest = this.entries.keys().next().value;
      if (oldest !== undefined) this.entries.delete(oldest);
    }
    this.entries.set(key, value);
  }
  get size(): number {
    return this.entries.size;
  }
}

export const contentInsetCache = new InsetCache();

/** What auto-balance stores from a detection: the insets only when the measurement is trusted. */
export function insetsToApply(result: ContentInsets) {
  if (result.confidence < 0.3) return null;
  return { top: result.top, right: result.right, bottom: result.bottom, left: result.left };
}

// Crop rectangles of the quick-markup editor, always whole and inside the
// frozen image.
export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Whether two crops (either possibly absent) are the same rectangle. */
export const sameRect = (a: Rect | null | undefined, b: Rect | null | undefined): boolean =>
  a === b || (!!a && !!b && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height);

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

/** A crop of at least 1 × 1 pixel lying wholly inside a W × H image. */
export function normalizeQuickMarkupCrop(bounds: { width: number; height: number }, r: Partial<Rect> | null | undefined): Rect {
  const W = Math.max(1, bounds.width);
  const H = Math.max(1, bounds.height);
  if (!r) return { x: 0, y: 0, width: W, height: H };
  const x = Number.isFinite(r.x) ? (r.x as number) : 0;
  const y = Number.isFinite(r.y) ? (r.y as number) : 0;
  const w = Number.isFinite(r.width) ? (r.width as number) : W;
  const h = Number.isFinite(r.height) ? (r.height as number) : H;
  let left = clamp(Math.min(x, x + w), 0, W);
  let right = clamp(Math.max(x, x + w), 0, W);
  let top = clamp(Math.min(y, y + h), 0, H);
  let bottom = clamp(Math.max(y, y + h), 0, H);
  if (right <= left) {
    left = clamp(Math.min(left, W - 1), 0, W - 1);
    right = left + 1;
  }
  if (bottom <= top) {
    top = clamp(Math.min(top, H - 1), 0, H - 1);
    bottom = top + 1;
  }
  return { x: left, y: top, width: Math.min(W - left, right - left), height: Math.min(H - top, bottom - top) };
}

/**
 * The selection of an overlay (CSS pixels) as a crop in image pixels: at
 * least 1 × 1 and inside the image whatever the selection.
 */
export function promotionCrop(selection: Rect, image: { width: number; height: number }, scale: number): Rect {
  const W = Math.max(1, Math.round(image.width));
  const H = Math.max(1, Math.round(image.height));
  const s = Number.isFinite(scale) && scale > 0 ? scale : 1;
  const left = clamp(Math.round(selection.x * s), 0, W - 1);
  const top = clamp(Math.round(selection.y * s), 0, H - 1);
  const right = clamp(Math.round((selection.x + selection.width) * s), left + 1, W);
  const bottom = clamp(Math.round((selection.y + selection.height) * s), top + 1, H);
  return { x: left, y: top, width: right - left, height: bottom - top };
}

export const MIN_CROP_FRAME = 12;

/** Where a moved or resized crop frame ends, in image pixels. */
export function cropFromFrame(
  node: { x: number; y: number; width: number; height: number; scaleX: number; scaleY: number },
  bounds: { width: number; height: number },
): Rect {
  const c = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), Math.max(lo, hi));
  let width = Math.max(MIN_CROP_FRAME, node.width * node.scaleX);
  let height = Math.max(MIN_CROP_FRAME, node.height * node.scaleY);
  const x = c(node.x, 0, bounds.width - MIN_CROP_FRAME);
  const y = c(node.y, 0, bounds.height - MIN_CROP_FRAME);
  width = Math.min(width, bounds.width - x);
  height = Math.min(height, bounds.height - y);
  return { x, y, width, height };
}

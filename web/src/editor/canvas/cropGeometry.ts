import type { Rect } from "../crop/cropStore";

export const MIN_CROP = 50;

export function defaultCropRect(w: number, h: number): Rect {
  return { x: 0.1 * w, y: 0.1 * h, width: 0.8 * w, height: 0.8 * h };
}

export function clipToImage(r: Rect, w: number, h: number): Rect {
  const x = Math.max(0, Math.min(r.x, w));
  const y = Math.max(0, Math.min(r.y, h));
  return { x, y, width: Math.max(0, Math.min(r.x + r.width, w) - x), height: Math.max(0, Math.min(r.y + r.height, h) - y) };
}

/** Keeps a dragged frame inside the screenshot without changing its size. */
export function keepInside(r: Rect, w: number, h: number): Rect {
  return { ...r, x: Math.max(0, Math.min(r.x, w - r.width)), y: Math.max(0, Math.min(r.y, h - r.height)) };
}

/**
 * A proposed frame in image pixels: clipped, forced to the ratio, and
 * refused (null) when it becomes narrower or lower than 50 px.
 */
export function constrainCropBox(proposed: Rect, w: number, h: number, ratio: number | null): Rect | null {
  let r = clipToImage(proposed, w, h);
  if (ratio) {
    if (r.width / r.height > ratio) r = clipToImage({ ...r, width: r.height * ratio }, w, h);
    else r = clipToImage({ ...r, height: r.width / ratio }, w, h);
  }
  if (r.width < MIN_CROP || r.height < MIN_CROP) return null;
  return r;
}

// Fitting the frozen image into the window: shrunk to fit, never enlarged,
// centred, with the crop in window coordinates.
import type { Rect } from "./crop";

export interface QuickMarkupLayout {
  viewport: { width: number; height: number };
  scale: number;
  safeInsets: { top: number; right: number; bottom: number; left: number };
  source: Rect;
  crop: Rect;
}

export const SAFE_INSET = 12;

export function fitQuickMarkupLayout(
  viewport: { width: number; height: number },
  source: { width: number; height: number },
  crop: Rect,
): QuickMarkupLayout {
  const V = { width: Math.max(1, viewport.width), height: Math.max(1, viewport.height) };
  const scale = Math.max(0.01, Math.min(1, V.width / Math.max(1, source.width), V.height / Math.max(1, source.height)));
  const w = source.width * scale;
  const h = source.height * scale;
  const x = Math.max(0, (V.width - w) / 2);
  const y = Math.max(0, (V.height - h) / 2);
  return {
    viewport: V,
    scale,
    safeInsets: { top: SAFE_INSET, right: SAFE_INSET, bottom: SAFE_INSET, left: SAFE_INSET },
    source: { x, y, width: w, height: h },
    crop: { x: x + crop.x * scale, y: y + crop.y * scale, width: crop.width * scale, height: crop.height * scale },
  };
}

export function sameLayout(a: QuickMarkupLayout | null, b: QuickMarkupLayout): boolean {
  return !!a && JSON.stringify(a) === JSON.stringify(b);
}

import { computeOutputAspect } from "../export/outputAspect";

export interface Insets {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

export interface ContentInsets extends Insets {
  confidence: number;
}

export interface LayoutSettings {
  paddingPercent: number;
  borderWidth: number;
  autoBalance: boolean;
  paddingInsets: Insets | null;
}

/** The uniform padding: a share of the shorter side, plus room for the border's outer half. */
export function paddingPx(s: Pick<LayoutSettings, "paddingPercent" | "borderWidth">, w: number, h: number): number {
  return Math.round((s.paddingPercent / 100) * Math.min(w, h)) + Math.ceil(s.borderWidth / 2);
}

/**
 * Per-side padding. With auto-balance, a side whose screenshot already has
 * more empty border than the average gets less padding, and the reverse, but
 * never so little that the border leaves the canvas.
 */
export function resolveLayout(s: LayoutSettings, w: number, h: number): Insets {
  const base = paddingPx(s, w, h);
  const floor = Math.ceil(s.borderWidth / 2);
  const insets = s.paddingInsets;
  const sum = insets ? insets.top + insets.right + insets.bottom + insets.left : 0;
  if (!s.autoBalance || !insets || sum === 0) return { top: base, right: base, bottom: base, left: base };
  const mean = sum / 4;
  const side = (inset: number) => Math.max(floor, Math.round(base + (mean - inset) * 1.6 * base));
  return { top: side(insets.top), right: side(insets.right), bottom: side(insets.bottom), left: side(insets.left) };
}

export interface CanvasGeometry {
  padding: Insets;
  width: number;
  height: number;
  /** Top-left of the padded block inside a canvas grown to the output ratio. */
  offsetX: number;
  offsetY: number;
  /** Where the screenshot's top-left corner lies in canvas coordinates. */
  imageX: number;
  imageY: number;
}

export function canvasGeometry(s: LayoutSettings, w: number, h: number, aspectId: string | null): CanvasGeometry {
  const padding = resolveLayout(s, w, h);
  const paddedW = w + padding.left + padding.right;
  const paddedH = h + padding.top + padding.bottom;
  const grown = computeOutputAspect(paddedW, paddedH, aspectId);
  const offsetX = grown?.offsetX ?? 0;
  const offsetY = grown?.offsetY ?? 0;
  return {
    padding,
    width: grown?.width ?? paddedW,
    height: grown?.height ?? paddedH,
    offsetX,
    offsetY,
    imageX: offsetX + padding.left,
    imageY: offsetY + padding.top,
  };
}

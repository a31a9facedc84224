import type { OcrBox } from "./types";

export interface StageView {
  x: number;
  y: number;
  /** The stage's horizontal scale, used for both axes. */
  scale: number;
}

/** A stage pointer position in image pixels. */
export function toImagePoint(pointer: { x: number; y: number }, stage: StageView, offset: { x: number; y: number }) {
  return { x: (pointer.x - stage.x) / stage.scale - offset.x, y: (pointer.y - stage.y) / stage.scale - offset.y };
}

/** The rectangle spanned by two corners, whichever way the drag went. */
export function spanRect(a: { x: number; y: number }, b: { x: number; y: number }): OcrBox {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) };
}

// Selection maths of the region overlay, in CSS pixels of the window. Pure
// functions: the component only feeds them pointer positions.

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Drag {
  startX: number;
  startY: number;
  endX: number;
  endY: number;
}

export interface Bounds {
  width: number;
  height: number;
}

export type Handle = "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";

export const MIN_SELECTION = 10;
export const HANDLE_SIZE = 8;
const HANDLE_REACH = 8;

/** Where each handle sits on the border, as fractions of width and height. */
export const HANDLE_PLACES: Record<Handle, { left: number; top: number; cursor: string }> = {
  nw: { left: 0, top: 0, cursor: "nwse-resize" },
  n: { left: 0.5, top: 0, cursor: "ns-resize" },
  ne: { left: 1, top: 0, cursor: "nesw-resize" },
  e: { left: 1, top: 0.5, cursor: "ew-resize" },
  se: { left: 1, top: 1, cursor: "nwse-resize" },
  s: { left: 0.5, top: 1, cursor: "ns-resize" },
  sw: { left: 0, top: 1, cursor: "nesw-resize" },
  w: { left: 0, top: 0.5, cursor: "ew-resize" },
};

/** Corners before edges, so a small selection still resizes from its corners. */
const HIT_ORDER: Handle[] = ["nw", "ne", "sw", "se", "n", "s", "w", "e"];

export function handleAt(rect: Rect, p: Point): Handle | null {
  for (const h of HIT_ORDER) {
    const cx = rect.x + rect.width * HANDLE_PLACES[h].left;
    const cy = rect.y + rect.height * HANDLE_PLACES[h].top;
    if (Math.abs(p.x - cx) <= HANDLE_REACH && Math.abs(p.y - cy) <= HANDLE_REACH) return h;
  }
  return null;
}

export function contains(rect: Rect, p: Point): boolean {
  return p.x >= rect.x && p.x <= rect.x + rect.width && p.y >= rect.y && p.y <= rect.y + rect.height;
}

export function normalizeDrag(d: Drag): Rect {
  return {
    x: Math.min(d.startX, d.endX),
    y: Math.min(d.startY, d.endY),
    width: Math.abs(d.endX - d.startX),
    height: Math.abs(d.endY - d.startY),
  };
}

/** A released drag becomes a selection only when both sides reach the minimum. */
export function selectionFromDrag(d: Drag): Rect | null {
  const r = normalizeDrag(d);
  return r.width < MIN_SELECTION || r.height < MIN_SELECTION ? null : r;
}

export function keepInside(r: Rect, b: Bounds): Rect {
  return {
    x: Math.max(0, Math.min(r.x, b.width - r.width)),
    y: Math.max(0, Math.min(r.y, b.height - r.height)),
    width: Math.min(r.width, b.width),
    height: Math.min(r.height, b.height),
  };
}

export function moveSelection(saved: Rect, dx: number, dy: number, b: Bounds): Rect {
  return keepInside({ ...saved, x: saved.x + dx, y: saved.y + dy }, b);
}

export function resizeSelection(saved: Rect, handle: Handle, pointer: Point, b: Bounds): Rect {
  const px = Math.max(0, Math.min(pointer.x, b.width));
  const py = Math.max(0, Math.min(pointer.y, b.height));
  const right = saved.x + saved.width;
  const bottom = saved.y + saved.height;
  const left = () => Math.max(0, Math.min(px, right - MIN_SELECTION));
  const top = () => Math.max(0, Math.min(py, bottom - MIN_SELECTION));
  const widthTo = () => Math.max(MIN_SELECTION, px - saved.x);
  const heightTo = () => Math.max(MIN_SELECTION, py - saved.y);
  switch (handle) {
    case "nw": {
      const l = left();
      const t = top();
      return { x: l, y: t, width: right - l, height: bottom - t };
    }
    case "n": {
      const t = top();
      return { ...saved, y: t, height: bottom - t };
    }
    case "w": {
      const l = left();
      return { ...saved, x: l, width: right - l };
    }
    case "ne": {
      const t = top();
      return keepInside({ ...saved, y: t, height: bottom - t, width: widthTo() }, b);
    }
    case "e":
      return keepInside({ ...saved, width: widthTo() }, b);
    case "se":
      return keepInside({ ...saved, width: widthTo(), height: heightTo() }, b);
    case "s":
      return keepInside({ ...saved, height: heightTo() }, b);
    case "sw": {
      const l = left();
      return { x: l, y: saved.y, width: right - l, height: Math.min(heightTo(), b.height - saved.y) };
    }
  }
}

/** Nearest integer, halves upward, as everywhere on this page. */
export function roundHalfUp(v: number): number {
  return Math.floor(v + 0.5);
}

export function toPhysical(r: Rect, scale: number): Rect {
  return {
    x: roundHalfUp(r.x * scale),
    y: roundHalfUp(r.y * scale),
    width: roundHalfUp(r.width * scale),
    height: roundHalfUp(r.height * scale),
  };
}

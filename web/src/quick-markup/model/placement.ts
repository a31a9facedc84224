// Where the tool rail and the action bar go around the crop: the first side
// where a bar fits without covering anything, else the side where it covers
// the least.
import type { Rect } from "./crop";

export type Side = "right" | "left" | "bottom" | "top";

export const RAIL_LONG = 310;
export const BAR_THICKNESS = 60;
export const ACTION_BAR = { width: 276, height: 60 };
export const TOOLBAR_GAP = 12;

export interface Placement {
  side: Side;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ToolbarPlacement {
  rail: Placement & { orientation: "vertical" | "horizontal"; tooltipSide: Side };
  actions: Placement & { tooltipSide: "top" | "bottom" };
}

const clampLow = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, hi));

function intersection(a: Rect, b: Rect): number {
  const w = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
  const h = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

const inside = (r: Rect, area: Rect) =>
  r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width && r.y + r.height <= area.y + area.height;

function candidate(side: Side, size: { width: number; height: number }, crop: Rect, area: Rect, gap: number): Placement {
  const { width: w, height: h } = size;
  // When the bar is larger than the area, the lower bound wins.
  const cx = clampLow(crop.x + (crop.width - w) / 2, area.x, area.x + area.width - w);
  const cy = clampLow(crop.y + (crop.height - h) / 2, area.y, area.y + area.height - h);
  switch (side) {
    case "right": return { side, x: crop.x + crop.width + gap, y: cy, width: w, height: h };
    case "left": return { side, x: crop.x - gap - w, y: cy, width: w, height: h };
    case "bottom": return { side, x: cx, y: crop.y + crop.height + gap, width: w, height: h };
    case "top": return { side, x: cx, y: crop.y - gap - h, width: w, height: h };
  }
}

function place(sides: Side[], sizeOf: (s: Side) => { width: number; height: number }, crop: Rect, area: Rect, gap: number, obstacles: Rect[]): Placement {
  const candidates = sides.map((s) => candidate(s, sizeOf(s), crop, area, gap));
  const free = candidates.find((c) => inside(c, area) && obstacles.every((o) => intersection(c, o) === 0));
  if (free) return free;
  let best: Placement | null = null;
  let bestCover = Infinity;
  for (const c of candidates) {
    const clamped = {
      ...c,
      x: clampLow(c.x, area.x, area.x + area.width - c.width),
      y: clampLow(c.y, area.y, area.y + area.height - c.height),
    };
    const cover = obstacles.reduce((sum, o) => sum + intersection(clamped, o), 0);
    if (cover < bestCover) {
      best = clamped;
      bestCover = cover;
    }
  }
  return best!;
}

export interface PlacementInput {
  viewport: { width: number; height: number };
  crop: Rect;
  safeInsets?: { top: number; right: number; bottom: number; left: number };
  gap?: number;
  settingsBar?: { width: number; height: number } | null;
}

const RAIL_TOOLTIP: Record<Side, Side> = { right: "left", left: "right", top: "bottom", bottom: "top" };

export function placeQuickMarkupToolbars(input: PlacementInput): ToolbarPlacement {
  const inset = input.safeInsets ?? { top: 12, right: 12, bottom: 12, left: 12 };
  const [top, right, bottom, left] = [inset.top, inset.right, inset.bottom, inset.left].map((v) => Math.max(0, v));
  const area: Rect = {
    x: left,
    y: top,
    width: Math.max(0, input.viewport.width - left - right),
    height: Math.max(0, input.viewport.height - top - bottom),
  };
  const gap = Math.max(0, input.gap ?? TOOLBAR_GAP);
  const bar = input.settingsBar;
  const settings: Rect[] = bar ? [{ x: (input.viewport.width - bar.width) / 2, y: 12, width: bar.width, height: bar.height }] : [];
  const railSize = (s: Side) =>
    s === "right" || s === "left" ? { width: BAR_THICKNESS, height: RAIL_LONG } : { width: RAIL_LONG, height: BAR_THICKNESS };
  const rail = place(["right", "left", "bottom", "top"], railSize, input.crop, area, gap, [input.crop, ...settings]);
  const actions = place(["bottom", "top", "right", "left"], () => ACTION_BAR, input.crop, area, gap, [input.crop, rail, ...settings]);
  return {
    rail: {
      ...rail,
      orientation: rail.side === "top" || rail.side === "bottom" ? "horizontal" : "vertical",
      tooltipSide: RAIL_TOOLTIP[rail.side],
    },
    actions: { ...actions, tooltipSide: actions.side === "top" ? "bottom" : "top" },
  };
}

/** Before the canvas has measured anything: rail at the right edge, actions bottom right. */
export function initialToolbarPlacement(viewport: { width: number; height: number }): ToolbarPlacement {
  return {
    rail: {
      side: "right",
      x: viewport.width - 12 - BAR_THICKNESS,
      y: (viewport.height - RAIL_LONG) / 2,
      width: BAR_THICKNESS,
      height: RAIL_LONG,
      orientation: "vertical",
      tooltipSide: "left",
    },
    actions: {
      side: "bottom",
      x: viewport.width - 12 - ACTION_BAR.width,
      y: viewport.height - 12 - ACTION_BAR.height,
      ...ACTION_BAR,
      tooltipSide: "top",
    },
  };
}

// Plain drawing maths of the annotation tools: dashes, colours, curves,
// constraints and the callout's bubble and leader.

export interface Point {
  x: number;
  y: number;
}

export type LineStyleName = "solid" | "dashed" | "dotted";

/** Konva dash array for a line style at a stroke width; undefined draws solid. */
export function dashPattern(style: string | undefined, width: number | undefined): number[] | undefined {
  const w = Math.max(1, Number.isFinite(width) ? (width as number) : 1);
  if (style === "dashed") return [Math.max(6, 3 * w), Math.max(4, 2 * w)];
  if (style === "dotted") return [Math.max(1, w), Math.max(3, 2 * w)];
  return undefined;
}

function parseColour(colour: string): [number, number, number, number] | null {
  const c = colour.trim();
  const hex = /^#([0-9a-f]{3,8})$/i.exec(c);
  if (hex) {
    let h = hex[1];
    if (h.length === 3 || h.length === 4) h = [...h].map((d) => d + d).join("");
    if (h.length !== 6 && h.length !== 8) return null;
    const n = (i: number) => parseInt(h.slice(i, i + 2), 16);
    return [n(0), n(2), n(4), h.length === 8 ? n(6) / 255 : 1];
  }
  const fn = /^rgba?\(\s*([^)]*)\)$/i.exec(c);
  if (fn) {
    const parts = fn[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    if ((parts.length !== 3 && parts.length !== 4) || parts.some((p) => !Number.isFinite(p))) return null;
    return [parts[0], parts[1], parts[2], parts.length === 4 ? parts[3] : 1];
  }
  return null;
}

/** The colour with its alpha multiplied by `opacity`; unreadable colours pass through. */
export function colorWithOpacity(colour: string, opacity: number | undefined): string {
  if (colour === "transparent" || opacity === undefined || opacity === 1) return colour;
  const rgba = parseColour(colour);
  if (!rgba) return colour;
  const [r, g, b, a] = rgba;
  return `rgba(${r}, ${g}, ${b}, ${+(a * opacity).toFixed(4)})`;
}

/** Where a freshly curved arrow bends: off the middle, to the right of its direction. */
export function defaultCurveControlPoint(x1: number, y1: number, x2: number, y2: number): Point {
  const L = Math.hypot(x2 - x1, y2 - y1);
  const mx = (x1 + x2) / 2;
  const my = (y1 + y2) / 2;
  if (L < 1) return { x: mx, y: my - 60 };
  const d = Math.min(120, Math.max(40, 0.25 * L));
  return { x: mx + (d * -(y2 - y1)) / L, y: my + (d * (x2 - x1)) / L };
}

/** Keeps the distance from `start`, rounding the direction to a multiple of 45°. */
export function snapAngle45(start: Point, p: Point): Point {
  const dx = p.x - start.x;
  const dy = p.y - start.y;
  const length = Math.hypot(dx, dy);
  const step = Math.PI / 4;
  const angle = Math.round(Math.atan2(dy, dx) / step) * step;
  return { x: start.x + length * Math.cos(angle), y: start.y + length * Math.sin(angle) };
}

/** The corner of the square through `p`'s larger offset from `start`. */
export function constrainSquare(start: Point, p: Point): Point {
  const dx = p.x - start.x;
  const dy = p.y - start.y;
  const side = Math.max(Math.abs(dx), Math.abs(dy));
  return { x: start.x + side * (dx < 0 ? -1 : 1), y: start.y + side * (dy < 0 ? -1 : 1) };
}

const usableScale = (scale: number) => (Number.isFinite(scale) && scale > 0 ? scale : 1);

/** The bubble's top-left: the release point after a real drag, else up and right of the anchor. */
export function resolveCalloutBubble(anchor: Point, pointer: Point, scale: number): Point {
  const s = usableScale(scale);
  if (Math.hypot(pointer.x - anchor.x, pointer.y - anchor.y) * s >= 8) return { x: pointer.x, y: pointer.y };
  return { x: anchor.x + 80 / s, y: Math.max(0, anchor.y - 80 / s) };
}

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where the leader leaves the bubble on its way from the centre to the anchor. */
export function calloutLeaderStart(bubble: Box, anchor: Point): Point {
  const cx = bubble.x + bubble.width / 2;
  const cy = bubble.y + bubble.height / 2;
  const inside =
    anchor.x >= bubble.x && anchor.x <= bubble.x + bubble.width && anchor.y >= bubble.y && anchor.y <= bubble.y + bubble.height;
  if (inside) return { x: cx, y: cy };
  const dx = anchor.x - cx;
  const dy = anchor.y - cy;
  const k = Math.max(Math.abs(dx) / (bubble.width / 2 || 1e-9), Math.abs(dy) / (bubble.height / 2 || 1e-9));
  return { x: cx + dx / k, y: cy + dy / k };
}

/** Normalised box of a drag from `a` to `b`. */
export function boxOf(a: Point, b: Point): Box {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) };
}

export type ArrowHeadStyle = "triangle" | "rounded" | "diamond";

/**
 * Path of an arrow head with its tip at the origin pointing along +x, for a
 * Konva Shape's scene function (rotate and translate the shape to place it).
 */
export function traceArrowHead(ctx: CanvasRenderingContext2D | { moveTo: (x: number, y: number) => void; lineTo: (x: number, y: number) => void; quadraticCurveTo: (a: number, b: number, c: number, d: number) => void; closePath: () => void; beginPath: () => void }, style: string | undefined, length: number, width: number): void {
  const L = length;
  const c = width / 2;
  ctx.beginPath();
  ctx.moveTo(0, 0);
  if (style === "diamond") {
    ctx.lineTo(-L / 2, -c);
    ctx.lineTo(-L, 0);
    ctx.lineTo(-L / 2, c);
  } else if (style === "rounded") {
    ctx.quadraticCurveTo(-L / 2, -c / 2, -L, -c);
    ctx.lineTo(-0.7 * L, 0);
    ctx.lineTo(-L, c);
    ctx.quadraticCurveTo(-L / 2, c / 2, 0, 0);
  } else {
    ctx.lineTo(-L, -c);
    ctx.lineTo(-L, c);
  }
  ctx.closePath();
}

/** Degrees of the direction from `from` to `to`. */
export function angleDeg(from: Point, to: Point): number {
  return (Math.atan2(to.y - from.y, to.x - from.x) * 180) / Math.PI;
}

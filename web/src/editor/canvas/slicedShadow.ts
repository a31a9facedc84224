// A filled rounded rectangle with a blurred drop shadow, drawn as the canvas
// draws it but without blurring the whole rectangle. Blurring a screen-sized
// mask costs the CPU canvas a second at 4K (four at twice the size), though
// everything farther than the blur's reach from the corners is the same along
// each edge. So a rectangle shorter by a whole number of device pixels is drawn
// with its shadow into a small canvas at the same sub-pixel position, and that
// is laid out nine-patch: corners copied as they are, the uniform middle row
// and column repeated (nearest neighbour, so no value is blended) across the
// cut. What stays is the canvas's own rasterisation, a level or two apart
// where its blur treats the smaller mask slightly differently.
import { roundedRectPath } from "./roundedRect";

export interface ShadowedRect {
  width: number;
  height: number;
  cornerRadius: number;
  fill: string;
  shadowColor: string;
  shadowBlur: number;
  shadowOffsetX: number;
  shadowOffsetY: number;
}

type Context = CanvasRenderingContext2D;

/** The shape filled with its shadow; blur and offsets in device pixels, as the canvas takes them. */
function drawDirect(ctx: Context, x: number, y: number, shape: ShadowedRect, radius: number, blur: number, dx: number, dy: number): void {
  ctx.save();
  ctx.shadowColor = shape.shadowColor;
  ctx.shadowBlur = blur;
  ctx.shadowOffsetX = dx;
  ctx.shadowOffsetY = dy;
  ctx.fillStyle = shape.fill;
  roundedRectPath(ctx, x, y, shape.width, shape.height, radius);
  ctx.fill();
  ctx.restore();
}

export interface SliceLayout {
  /** Device pixels cut from the width and from the height. */
  cutX: number;
  cutY: number;
  /** The small canvas and where its pixel 0,0 lands on the device. */
  tileWidth: number;
  tileHeight: number;
  originX: number;
  originY: number;
  /** The tile's column and row repeated over the cut. */
  seamX: number;
  seamY: number;
}

/**
 * Where to cut a rectangle at x,y of width × height device pixels, or null
 * when there is too little to cut for the tile to pay.
 */
export function sliceLayout(x: number, y: number, width: number, height: number, radius: number, blur: number, dx: number, dy: number): SliceLayout | null {
  // The canvas blurs with a Gaussian of sigma blur / 2, cut off near 3 sigma.
  const shift = Math.ceil(Math.max(Math.abs(dx), Math.abs(dy)));
  const reach = Math.ceil(1.5 * blur) + 4;
  const corner = Math.ceil(Math.min(radius, width / 2, height / 2)) + reach + shift + 4;
  const keep = 2 * corner + 8;
  const cutX = Math.max(0, Math.floor(width - keep));
  const cutY = Math.max(0, Math.floor(height - keep));
  if (cutX < 64 && cutY < 64) return null;
  const margin = reach + shift + 2;
  const fx = x - Math.floor(x);
  const fy = y - Math.floor(y);
  return {
    cutX,
    cutY,
    tileWidth: Math.ceil(width - cutX + fx) + 2 * margin,
    tileHeight: Math.ceil(height - cutY + fy) + 2 * margin,
    originX: Math.floor(x) - margin,
    originY: Math.floor(y) - margin,
    seamX: margin + corner,
    seamY: margin + corner,
  };
}

let tile: { key: string; canvas: HTMLCanvasElement } | null = null;

function tileFor(layout: SliceLayout, x: number, y: number, shape: ShadowedRect, scale: number, radius: number, blur: number, dx: number, dy: number): HTMLCanvasElement | null {
  const key = [layout.tileWidth, layout.tileHeight, layout.cutX, layout.cutY, x - layout.originX, y - layout.originY,
    shape.width * scale - layout.cutX, shape.height * scale - layout.cutY, radius, blur, dx, dy, shape.fill, shape.shadowColor].join(" ");
  if (tile?.key === key) return tile.canvas;
  const canvas = document.createElement("canvas");
  canvas.width = layout.tileWidth;
  canvas.height = layout.tileHeight;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return null;
  const small = { ...shape, width: shape.width * scale - layout.cutX, height: shape.height * scale - layout.cutY };
  drawDirect(ctx, x - layout.originX, y - layout.originY, small, radius, blur, dx, dy);
  tile = { key, canvas };
  return canvas;
}

/**
 * Draws `shape` at the context's origin under its current transform, the
 * shadow's blur and offsets in the shape's own units (scaled with it, as
 * Konva scales them).
 */
export function drawShadowedRect(ctx: Context, shape: ShadowedRect): void {
  const m = ctx.getTransform();
  const uniform = m.b === 0 && m.c === 0 && m.a > 0 && Math.abs(m.a - m.d) < 1e-9;
  const plain = ctx.globalAlpha === 1 && ctx.globalCompositeOperation === "source-over";
  const scale = m.a;
  const radius = Math.min(shape.cornerRadius, shape.width / 2, shape.height / 2) * scale;
  const blur = shape.shadowBlur * scale;
  const dx = shape.shadowOffsetX * scale;
  const dy = shape.shadowOffsetY * scale;
  const layout = uniform && plain && blur > 0 ? sliceLayout(m.e, m.f, shape.width * scale, shape.height * scale, radius, blur, dx, dy) : null;
  const canvas = layout && tileFor(layout, m.e, m.f, shape, scale, radius, blur, dx, dy);
  if (!layout || !canvas) {
    drawDirect(ctx, 0, 0, shape, shape.cornerRadius, blur, dx, dy);
    return;
  }
  const { tileWidth: tw, tileHeight: th, seamX, seamY, cutX, cutY, originX, originY } = layout;
  // [source start, source span, device start, device span] per column and row band.
  const columns = [
    [0, seamX, originX, seamX],
    [seamX, 1, originX + seamX, cutX],
    [seamX, tw - seamX, originX + seamX + cutX, tw - seamX],
  ];
  const rows = [
    [0, seamY, originY, seamY],
    [seamY, 1, originY + seamY, cutY],
    [seamY, th - seamY, originY + seamY + cutY, th - seamY],
  ];
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.imageSmoothingEnabled = false;
  for (const [sx, sw, px, pw] of columns)
    for (const [sy, sh, py, ph] of rows) if (pw > 0 && ph > 0) ctx.drawImage(canvas, sx, sy, sw, sh, px, py, pw, ph);
  ctx.restore();
}

/** For tests: forget the cached tile. */
export function resetShadowTile(): void {
  tile = null;
}

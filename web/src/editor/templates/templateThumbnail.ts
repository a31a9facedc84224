// The small preview of a look: its background, a white card standing for
// the screenshot with the look's corners, shadow and border, and the watermark.
import { roundedRectPath } from "../canvas/roundedRect";
import type { Template } from "./templateTypes";

export const THUMB_W = 200;
export const THUMB_H = 150;
const EMPTY = "data:image/png;base64,";

const limit = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));


function spreadStops(g: CanvasGradient, colours: readonly string[]) {
  colours.forEach((c, i) => g.addColorStop(colours.length === 1 ? 0 : i / (colours.length - 1), c));
}

function paintBackground(ctx: CanvasRenderingContext2D, t: Template) {
  const b = t.background;
  if (b.type === "transparent") {
    ctx.fillStyle = "#f3f4f6";
    ctx.fillRect(0, 0, THUMB_W, THUMB_H);
    ctx.fillStyle = "#e5e7eb";
    for (let y = 0; y < THUMB_H; y += 12) for (let x = 0; x < THUMB_W; x += 12) if ((x + y) % 24 === 0) ctx.fillRect(x, y, 12, 12);
    return;
  }
  const colours = b.gradient?.colors ?? [];
  if (b.type === "gradient" && colours.length > 0) {
    let g: CanvasGradient;
    if (b.gradient?.direction === "radial") {
      g = ctx.createRadialGradient(100, 75, 10, 100, 75, 120);
    } else {
      const a = ((b.gradient?.angle ?? 135) * Math.PI) / 180;
      const cos = Math.cos(a);
      const sin = Math.sin(a);
      g = ctx.createLinearGradient(100 - cos * 100, 75 - sin * 75, 100 + cos * 100, 75 + sin * 75);
    }
    spreadStops(g, colours);
    ctx.fillStyle = g;
  } else if (b.type === "wallpaper" && (b.wallpaper?.colors?.length ?? 0) > 0) {
    const wc = b.wallpaper!.colors;
    if (wc.length === 1) {
      ctx.fillStyle = wc[0];
    } else {
      const g = ctx.createLinearGradient(0, 0, THUMB_W, THUMB_H);
      spreadStops(g, wc);
      ctx.fillStyle = g;
    }
  } else if (b.type === "auto" && b.autoColor) {
    ctx.fillStyle = b.autoColor;
  } else if (b.type === "image") {
    ctx.fillStyle = "#dbeafe";
  } else {
    ctx.fillStyle = b.solidColor || "#ffffff";
  }
  ctx.fillRect(0, 0, THUMB_W, THUMB_H);
}

function paintCard(ctx: CanvasRenderingContext2D, t: Template) {
  const b = t.background;
  const [x, y, w, h] = [25, 27.5, 150, 95];
  const r = limit(b.cornerRadius / 2, 0, 18);
  if (b.shadowBlur > 0) {
    ctx.save();
    ctx.shadowColor = "rgba(0, 0, 0, 0.35)";
    ctx.shadowBlur = limit(Math.round(b.shadowBlur / 6), 2, 30);
    ctx.shadowOffsetY = 4;
    ctx.fillStyle = "rgba(255,255,255,0.95)";
    roundedRectPath(ctx, x, y, w, h, r);
    ctx.fill();
    ctx.restore();
  }
  ctx.fillStyle = "#ffffff";
  roundedRectPath(ctx, x, y, w, h, r);
  ctx.fill();
  if (b.borderWidth > 0 && !(b.type === "transparent" && b.paddingPercent === 0)) {
    ctx.save();
    ctx.globalAlpha = limit(b.borderOpacity / 100, 0, 1);
    ctx.strokeStyle = b.borderColor || "#000000";
    ctx.lineWidth = limit(b.borderWidth / 2, 1, 6);
    roundedRectPath(ctx, x, y, w, h, r);
    ctx.stroke();
    ctx.restore();
  }
}

function paintWatermark(ctx: CanvasRenderingContext2D, t: Template) {
  const wm = t.watermark;
  if (!wm.enabled) return;
  const label = wm.type === "image" ? "◻" : wm.text || "Watermark";
  const size = wm.autoSize ? 12 : limit(wm.fontSize / 3, 10, 18);
  ctx.save();
  ctx.globalAlpha = limit(wm.opacity, 0, 1);
  ctx.fillStyle = wm.color || "#ffffff";
  ctx.font = `${size}px ${wm.fontFamily}`;
  ctx.textAlign = "right";
  ctx.textBaseline = "bottom";
  ctx.fillText(label, 188, 142);
  ctx.restore();
}

export function renderTemplateThumbnail(t: Template): string {
  if (typeof document === "undefined") return EMPTY;
  const canvas = document.createElement("canvas");
  canvas.width = THUMB_W;
  canvas.height = THUMB_H;
  let ctx: CanvasRenderingContext2D | null = null;
  try {
    ctx = canvas.getContext("2d");
  } catch {
    ctx = null;
  }
  if (!ctx) return EMPTY;
  paintBackground(ctx, t);
  paintCard(ctx, t);
  paintWatermark(ctx, t);
  return canvas.toDataURL("image/jpeg", 0.8);
}

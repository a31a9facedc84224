// The stage's look, without annotations, drawn for one batch input on a
// canvas of its own: background, shadow, rounded picture, border, watermark.
import { catalogueGradient, parseCssGradient, type CanvasGradient as GradientSpec } from "../background/gradientGeometry";
import { roundedRectPath } from "../canvas/roundedRect";
import { convertToWebp, supportsWebpEncoding } from "../export/render";
import { computeOutputAspect } from "../export/outputAspect";
import { resolveLayout, type Insets } from "../layout/canvasLayout";
import { anchoredPosition, imageBox, textBox, tileCover, tileSize, watermarkFont, watermarkFontSize, type Box } from "../watermark/watermarkGeometry";
import { NO_ASSETS, type BatchAssets, type BatchRenderSettings } from "./batchSettings";
import { timedAsync } from "../../lib/timing";

type Picture = CanvasImageSource & { width: number; height: number };

export interface BatchGeometry {
  padding: Insets;
  width: number;
  height: number;
  imageX: number;
  imageY: number;
  canvasWidth: number;
  canvasHeight: number;
  ratio: number;
}

export function batchGeometry(s: BatchRenderSettings, w: number, h: number): BatchGeometry {
  const padding = resolveLayout(s, w, h);
  const paddedW = w + padding.left + padding.right;
  const paddedH = h + padding.top + padding.bottom;
  const grown = computeOutputAspect(paddedW, paddedH, s.outputAspectRatio);
  const width = grown?.width ?? paddedW;
  const height = grown?.height ?? paddedH;
  const ratio = Math.max(1, s.pixelRatio);
  return {
    padding,
    width,
    height,
    imageX: (grown?.offsetX ?? 0) + padding.left,
    imageY: (grown?.offsetY ?? 0) + padding.top,
    canvasWidth: Math.max(1, Math.round(width * ratio)),
    canvasHeight: Math.max(1, Math.round(height * ratio)),
    ratio,
  };
}

/** The mean colour of the visible pixels, as the "auto" background uses it. */
export function averageColour(picture: CanvasImageSource): string {
  const canvas = document.createElement("canvas");
  canvas.width = 8;
  canvas.height = 8;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return "#808080";
  ctx.drawImage(picture, 0, 0, 8, 8);
  const { data } = ctx.getImageData(0, 0, 8, 8);
  const sum = [0, 0, 0];
  let n = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i + 3] === 0) continue;
    sum[0] += data[i];
    sum[1] += data[i + 1];
    sum[2] += data[i + 2];
    n++;
  }
  if (n === 0) return "#808080";
  return `#${sum.map((v) => Math.min(255, Math.max(0, Math.round(v / n))).toString(16).padStart(2, "0")).join("")}`;
}

function gradientFill(ctx: CanvasRenderingContext2D, g: GradientSpec): CanvasGradient {
  const fill =
    g.kind === "radial"
      ? ctx.createRadialGradient(g.center.x, g.center.y, 0, g.center.x, g.center.y, g.radius)
      : ctx.createLinearGradient(g.start.x, g.start.y, g.end.x, g.end.y);
  for (let i = 0; i + 1 < g.stops.length; i += 2) fill.addColorStop(Number(g.stops[i]), String(g.stops[i + 1]));
  return fill;
}

function drawCover(ctx: CanvasRenderingContext2D, picture: Picture, W: number, H: number) {
  const k = Math.max(W / picture.width, H / picture.height);
  const iw = picture.width * k;
  const ih = picture.height * k;
  ctx.drawImage(picture, (W - iw) / 2, (H - ih) / 2, iw, ih);
}

function paintBackground(ctx: CanvasRenderingContext2D, s: BatchRenderSettings, a: BatchAssets, input: CanvasImageSource, W: number, H: number) {
  if (s.backgroundType === "transparent") return;
  ctx.save();
  roundedRectPath(ctx, 0, 0, W, H, s.backgroundCornerRadius);
  ctx.clip();
  const blur = Math.min(100, Math.max(0, s.blurAmount));
  if (blur > 0) ctx.filter = `blur(${blur}px)`;
  const fill = (style: string | CanvasGradient) => {
    ctx.fillStyle = style;
    ctx.fillRect(0, 0, W, H);
  };
  switch (s.backgroundType) {
    case "solid":
      fill(s.solidColor);
      break;
    case "auto":
      fill(averageColour(input));
      break;
    case "gradient":
      fill(gradientFill(ctx, catalogueGradient({ colors: s.gradientColors, direction: s.gradientDirection, angle: s.gradientAngle }, W, H)));
      break;
    case "wallpaper": {
      const css = a.wallpaperGradient ? parseCssGradient(a.wallpaperGradient, W, H) : null;
      if (css) fill(gradientFill(ctx, css));
      else if (a.backgroundImage) drawCover(ctx, a.backgroundImage, W, H);
      else fill("#1a1a2e");
      break;
    }
    case "image":
      if (a.backgroundImage) drawCover(ctx, a.backgroundImage, W, H);
      else fill("#1a1a2e");
      break;
    default:
      fill("#111827");
  }
  ctx.restore();
}

function paintPicture(ctx: CanvasRenderingContext2D, s: BatchRenderSettings, input: CanvasImageSource, x: number, y: number, w: number, h: number, ratio: number) {
  if (s.shadowBlur > 0) {
    ctx.save();
    ctx.shadowColor = "rgba(0, 0, 0, 1)";
    // Shadows ignore the canvas's scale: at ratio 2 they must be twice as large to look the same.
    ctx.shadowBlur = 0.6 * s.shadowBlur * ratio;
    ctx.shadowOffsetX = 0.15 * s.shadowBlur * ratio;
    ctx.shadowOffsetY = 0.25 * s.shadowBlur * ratio;
    ctx.fillStyle = "#000000";
    roundedRectPath(ctx, x, y, w, h, s.cornerRadius);
    ctx.fill();
    ctx.restore();
  }
  ctx.save();
  roundedRectPath(ctx, x, y, w, h, s.cornerRadius);
  ctx.clip();
  ctx.drawImage(input, x, y, w, h);
  ctx.restore();
  if (s.borderWidth > 0 && !(s.backgroundType === "transparent" && s.paddingPercent === 0)) {
    const half = s.borderWidth / 2;
    ctx.save();
    ctx.globalAlpha = Math.min(1, Math.max(0, s.borderOpacity / 100));
    ctx.strokeStyle = s.borderColor;
    ctx.lineWidth = s.borderWidth;
    roundedRectPath(ctx, x - half, y - half, w + s.borderWidth, h + s.borderWidth, s.cornerRadius + half);
    ctx.stroke();
    ctx.restore();
  }
}

function paintWatermark(ctx: CanvasRenderingContext2D, s: BatchRenderSettings, a: BatchAssets, W: number, H: number) {
  if (!s.watermarkEnabled) return;
  let box: Box;
  let draw: (c: CanvasRenderingContext2D, x: number, y: number) => void;
  if (s.watermarkType === "text") {
    const text = s.watermarkText;
    if (!text.trim()) return;
    const size = watermarkFontSize({ autoSize: s.watermarkAutoSize, fontSize: s.watermarkFontSize }, W, H);
    const font = watermarkFont(size, s.watermarkFontFamily);
    box = textBox(text, size, s.watermarkFontFamily);
    draw = (c, x, y) => {
      c.font = font;
      c.fillStyle = s.watermarkColor;
      c.textBaseline = "top";
      c.fillText(text, x, y);
    };
  } else {
    const img = a.watermarkImage;
    if (!img) return;
    box = imageBox(img.width, img.height, s.watermarkImageScale);
    draw = (c, x, y) => c.drawImage(img, x, y, box.width, box.height);
  }
  const rotation = (s.watermarkRotation * Math.PI) / 180;
  ctx.save();
  ctx.globalAlpha = s.watermarkOpacity;
  if (s.watermarkMode === "tile") {
    const tile = tileSize(box, s.watermarkTileSpacingX, s.watermarkTileSpacingY);
    const tileCanvas = document.createElement("canvas");
    tileCanvas.width = tile.width;
    tileCanvas.height = tile.height;
    const tc = tileCanvas.getContext("2d");
    const pattern = tc ? (draw(tc, 0, 0), ctx.createPattern(tileCanvas, "repeat")) : null;
    if (pattern) {
      const cover = tileCover(W, H);
      ctx.translate(W / 2, H / 2);
      ctx.rotate(rotation);
      ctx.translate(-W / 2, -H / 2);
      ctx.fillStyle = pattern;
      ctx.fillRect(cover.x, cover.y, cover.side, cover.side);
    }
  } else {
    const at = s.watermarkManualPosition ?? anchoredPosition(s.watermarkPosition, box, W, H, s.watermarkMargin);
    ctx.translate(at.x, at.y);
    ctx.rotate(rotation);
    draw(ctx, 0, 0);
  }
  ctx.restore();
}

function toBlob(canvas: HTMLCanvasElement, type: string, quality?: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

async function encode(canvas: HTMLCanvasElement, s: BatchRenderSettings): Promise<Blob> {
  const fail = () => new Error("Failed to generate image blob.");
  if (s.format === "webp" && !supportsWebpEncoding()) {
    const png = await toBlob(canvas, "image/png");
    if (!png) throw fail();
    const webp = await convertToWebp(new Uint8Array(await png.arrayBuffer()), s.quality);
    return new Blob([webp as BlobPart], { type: "image/webp" });
  }
  const type = s.format === "jpeg" ? "image/jpeg" : s.format === "webp" ? "image/webp" : "image/png";
  const blob = await toBlob(canvas, type, type === "image/png" ? undefined : s.quality);
  if (!blob) throw fail();
  return blob;
}

export async function renderBatchImage(input: Picture, s: BatchRenderSettings, assets: BatchAssets = NO_ASSETS): Promise<Blob> {
  const w = input.width;
  const h = input.height;
  const g = batchGeometry(s, w, h);
  const canvas = document.createElement("canvas");
  canvas.width = g.canvasWidth;
  canvas.height = g.canvasHeight;
  try {
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new Error("Failed to create canvas context for batch render.");
    ctx.scale(g.ratio, g.ratio);
    paintBackground(ctx, s, assets, input, g.width, g.height);
    paintPicture(ctx, s, input, g.imageX, g.imageY, w, h, g.ratio);
    paintWatermark(ctx, s, assets, g.width, g.height);
    return await timedAsync("batch:encode", () => encode(canvas, s));
  } finally {
    // Large canvases hold their memory until collected; an empty one gives it back now.
    canvas.width = 1;
    canvas.height = 1;
  }
}

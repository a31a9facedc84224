import type { WatermarkPosition, WatermarkSettings } from "./watermarkStore";

export interface Box {
  width: number;
  height: number;
}

/** The text size: fixed, or following the canvas between 28 and 150 px. */
export function watermarkFontSize(s: Pick<WatermarkSettings, "autoSize" | "fontSize">, W: number, H: number): number {
  return s.autoSize ? Math.max(28, Math.min(0.025 * Math.min(W, H), 150)) : s.fontSize;
}

export function watermarkFont(size: number, family: string): string {
  return `${size}px ${family}`;
}

export type TextMeasurer = (text: string, font: string) => number | null;

let measureContext: CanvasRenderingContext2D | null | undefined;
const canvasMeasurer: TextMeasurer = (text, font) => {
  if (measureContext === undefined) measureContext = document.createElement("canvas").getContext("2d");
  if (!measureContext) return null;
  measureContext.font = font;
  return measureContext.measureText(text).width;
};

export function textBox(text: string, size: number, family: string, measure: TextMeasurer = canvasMeasurer): Box {
  const measured = measure(text, watermarkFont(size, family));
  if (measured === null) return { width: text.length * size * 0.6, height: size };
  return { width: Math.max(1, Math.ceil(measured)), height: Math.max(1, Math.ceil(size)) };
}

export function imageBox(pictureWidth: number, pictureHeight: number, scale: number): Box {
  return { width: Math.max(1, Math.round(pictureWidth * scale)), height: Math.max(1, Math.round(pictureHeight * scale)) };
}

export function anchoredPosition(position: WatermarkPosition | string, box: Box, W: number, H: number, m: number): { x: number; y: number } {
  const right = Math.max(0, W - m - box.width);
  const bottom = Math.max(0, H - m - box.height);
  switch (position) {
    case "top-left":
      return { x: m, y: m };
    case "top-right":
      return { x: right, y: m };
    case "bottom-left":
      return { x: m, y: bottom };
    case "center":
      return { x: Math.max(0, (W - box.width) / 2), y: Math.max(0, (H - box.height) / 2) };
    default:
      return { x: right, y: bottom };
  }
}

export function tileSize(box: Box, spacingX: number, spacingY: number): Box {
  return { width: Math.max(1, Math.round(box.width + spacingX)), height: Math.max(1, Math.round(box.height + spacingY)) };
}

/** A square large enough that the rotated pattern covers the canvas, centred on it. */
export function tileCover(W: number, H: number): { x: number; y: number; side: number } {
  const side = Math.sqrt(W * W + H * H) * Math.SQRT2;
  return { x: -(side - W) / 2, y: -(side - H) / 2, side };
}

export function watermarkVisible(s: Pick<WatermarkSettings, "enabled" | "type" | "text">, W: number, H: number, hasImage: boolean): boolean {
  if (!s.enabled || !(W > 0) || !(H > 0)) return false;
  return s.type === "text" ? s.text.trim().length > 0 : hasImage;
}

/** Fits a picture into 512 × 512, never enlarging it. */
export function fitWatermarkImage(width: number, height: number, limit = 512): Box {
  if (width <= limit && height <= limit) return { width: Math.max(1, width), height: Math.max(1, height) };
  const k = Math.min(limit / width, limit / height);
  return { width: Math.max(1, Math.round(width * k)), height: Math.max(1, Math.round(height * k)) };
}

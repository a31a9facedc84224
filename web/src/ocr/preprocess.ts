// Turns a screenshot into black text on white for the recogniser: greyscale,
// more contrast, then a global Otsu threshold. Every step writes bytes back
// into the pixel array, so each one rounds and clamps as Uint8ClampedArray does.
import { loadPicture } from "../editor/background/imageFiles";

const CONTRAST = 1.5;
const MID = 128;

/** Greyscale, contrast and binarisation in place over RGBA pixels; alpha is kept. */
export function binarizePixels(data: Uint8ClampedArray, width: number, height: number): void {
  toGreyscale(data);
  stretchContrast(data);
  const threshold = otsuThreshold(data, width * height);
  for (let i = 0; i < data.length; i += 4) {
    data[i] = data[i + 1] = data[i + 2] = data[i] > threshold ? 255 : 0;
  }
}

export function toGreyscale(data: Uint8ClampedArray): void {
  for (let i = 0; i < data.length; i += 4) {
    data[i] = data[i + 1] = data[i + 2] = 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
  }
}

/** v × 1.5 about the mid value, that is v × 1.5 − 64. */
export function stretchContrast(data: Uint8ClampedArray): void {
  for (let i = 0; i < data.length; i += 4) {
    data[i] = data[i + 1] = data[i + 2] = data[i] * CONTRAST + MID * (1 - CONTRAST);
  }
}

/** Otsu's threshold over the red channel; 128 when no split separates anything. */
export function otsuThreshold(data: Uint8ClampedArray, total: number): number {
  const histogram = new Array<number>(256).fill(0);
  for (let i = 0; i < data.length; i += 4) histogram[data[i]]++;
  let sum = 0;
  for (let i = 0; i < 256; i++) sum += i * histogram[i];
  let sumB = 0;
  let wB = 0;
  let best = 0;
  let threshold = MID;
  for (let t = 0; t < 256; t++) {
    wB += histogram[t];
    if (wB === 0) continue;
    const wF = total - wB;
    if (wF === 0) break;
    sumB += t * histogram[t];
    const mB = sumB / wB;
    const mF = (sum - sumB) / wF;
    const between = wB * wF * (mB - mF) * (mB - mF);
    if (between > best) {
      best = between;
      threshold = t;
    }
  }
  return threshold;
}

/** The image binarised at its own size, as a PNG data URL. */
export async function preprocessForOcr(imageUrl: string): Promise<string> {
  const img = await loadPicture(imageUrl);
  const canvas = document.createElement("canvas");
  canvas.width = img.naturalWidth || img.width;
  canvas.height = img.naturalHeight || img.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("Failed to get canvas context");
  ctx.drawImage(img, 0, 0);
  const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
  binarizePixels(pixels.data, canvas.width, canvas.height);
  ctx.putImageData(pixels, 0, 0);
  return canvas.toDataURL("image/png");
}

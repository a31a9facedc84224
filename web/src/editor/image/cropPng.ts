import type { Rect } from "../crop/cropStore";

export type PngCropper = (url: string, rect: Rect) => Promise<Uint8Array | null>;

function loadForCrop(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("Failed to load image for cropping"));
    img.src = url;
  });
}

/** The part `rect` (already rounded) of the picture at `url` as PNG bytes; null when the canvas cannot do it. */
export const cropPngFromUrl: PngCropper = async (url, rect) => {
  const img = await loadForCrop(url);
  const canvas = document.createElement("canvas");
  canvas.width = rect.width;
  canvas.height = rect.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) return null;
  ctx.drawImage(img, rect.x, rect.y, rect.width, rect.height, 0, 0, rect.width, rect.height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob || blob.size === 0) return null;
  return new Uint8Array(await blob.arrayBuffer());
};

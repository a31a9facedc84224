import { fitWatermarkImage } from "./watermarkGeometry";

const TYPES = ["image/png", "image/svg+xml", "image/jpeg", "image/webp"];
const MAX_BYTES = 2 * 1024 * 1024;

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () =>
      typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("Unable to read watermark image file."));
    reader.onerror = () => reject(new Error("Unable to read watermark image file."));
    reader.readAsDataURL(file);
  });
}

function load(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("Failed to load watermark image."));
    img.src = url;
  });
}

/** Checks a chosen file and turns it into a PNG data URL of at most 512 × 512. */
export async function prepareWatermarkImage(file: File): Promise<string> {
  if (!TYPES.includes(file.type)) throw new Error("Only PNG, SVG, JPEG, and WebP are supported.");
  if (file.size > MAX_BYTES) throw new Error("Watermark image must be 2MB or smaller.");
  const dataUrl = await readAsDataUrl(file);
  const img = await load(dataUrl);
  const size = fitWatermarkImage(img.naturalWidth || img.width, img.naturalHeight || img.height);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("Failed to process watermark image");
  ctx.clearRect(0, 0, size.width, size.height);
  ctx.drawImage(img, 0, 0, size.width, size.height);
  return canvas.toDataURL("image/png");
}

export const MAX_TEMPLATE_IMAGE_BYTES = 500 * 1024;

/** Decoded size of a data URL, estimated from its Base64 part. */
export function estimatedDataUrlBytes(dataUrl: string): number {
  const comma = dataUrl.indexOf(",");
  const base64 = comma >= 0 ? dataUrl.slice(comma + 1) : dataUrl;
  return Math.floor((base64.length * 3) / 4);
}

/**
 * Templates live in local storage, whose few megabytes a large picture
 * would eat: such a picture is left out of the template, the rest is kept.
 */
export function limitWatermarkImage(dataUrl: string | null | undefined): string | null {
  if (!dataUrl) return null;
  if (estimatedDataUrlBytes(dataUrl) <= MAX_TEMPLATE_IMAGE_BYTES) return dataUrl;
  console.warn("[templates] Watermark imageDataUrl exceeds 500KB and was stripped from template.");
  return null;
}

// Reshaping the crop frame to a chosen aspect ratio.
import type { Rect } from "../../editor/crop/cropStore";

/**
 * Keeps the frame's centre and one side, derives the other from the ratio,
 * pulls the result back inside the screenshot and, when it still does not
 * fit, shrinks it to 90 % of what fits and centres it.
 */
export function reshapeCropToRatio(r: Rect, ratio: number | null, imageWidth: number, imageHeight: number): Rect {
  if (!ratio || !Number.isFinite(ratio) || ratio <= 0) return { ...r };
  const cx = r.x + r.width / 2;
  const cy = r.y + r.height / 2;
  let width: number;
  let height: number;
  if (ratio > r.width / r.height) {
    width = r.width;
    height = width / ratio;
  } else {
    height = r.height;
    width = height * ratio;
  }
  if (width > imageWidth || height > imageHeight) {
    const k = 0.9 * Math.min(imageWidth / width, imageHeight / height);
    width *= k;
    height *= k;
    return { x: (imageWidth - width) / 2, y: (imageHeight - height) / 2, width, height };
  }
  const x = Math.max(0, Math.min(cx - width / 2, imageWidth - width));
  const y = Math.max(0, Math.min(cy - height / 2, imageHeight - height));
  return { x, y, width, height };
}

export const CROP_ASPECT_RATIOS: readonly { id: string; name: string; ratio: number | null }[] = [
  { id: "free", name: "Free", ratio: null },
  { id: "1:1", name: "1:1 Square", ratio: 1 },
  { id: "4:3", name: "4:3", ratio: 4 / 3 },
  { id: "3:2", name: "3:2", ratio: 3 / 2 },
  { id: "16:9", name: "16:9 Widescreen", ratio: 16 / 9 },
  { id: "21:9", name: "21:9 Ultrawide", ratio: 21 / 9 },
  { id: "9:16", name: "9:16 Portrait", ratio: 9 / 16 },
  { id: "3:4", name: "3:4 Portrait", ratio: 3 / 4 },
];

export const ZOOM_LIMITS = { FACTOR: 1.1, MIN_SCALE: 0.1, MAX_SCALE: 5 } as const;

/** The scale and position after one wheel step, keeping the point under the pointer in place. */
export function wheelZoom(scale: number, position: { x: number; y: number }, pointer: { x: number; y: number }, deltaY: number) {
  const world = { x: (pointer.x - position.x) / scale, y: (pointer.y - position.y) / scale };
  const raw = deltaY < 0 ? scale * ZOOM_LIMITS.FACTOR : scale / ZOOM_LIMITS.FACTOR;
  const next = Math.min(ZOOM_LIMITS.MAX_SCALE, Math.max(ZOOM_LIMITS.MIN_SCALE, raw));
  return { scale: next, position: { x: pointer.x - world.x * next, y: pointer.y - world.y * next } };
}

/** "#rrggbb" of the pixel at (x, y) of an RGBA buffer, or null outside it. */
export function pixelColor(data: ArrayLike<number>, width: number, height: number, x: number, y: number): string | null {
  const px = Math.round(x);
  const py = Math.round(y);
  if (px < 0 || py < 0 || px >= width || py >= height) return null;
  const i = (py * width + px) * 4;
  return "#" + [data[i], data[i + 1], data[i + 2]].map((v) => v.toString(16).padStart(2, "0")).join("");
}

export function pickPixelColor(canvas: HTMLCanvasElement, x: number, y: number): string | null {
  const px = Math.round(x);
  const py = Math.round(y);
  if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) return null;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return null;
  return pixelColor(ctx.getImageData(px, py, 1, 1).data, 1, 1, 0, 0);
}

export type ToolCursor = "text" | "crosshair" | "grabbing" | "default";

export function stageCursor(o: { textSelect: boolean; eyedropper: boolean; panning: boolean; tool: string }): ToolCursor {
  if (o.textSelect) return "text";
  if (o.eyedropper) return "crosshair";
  if (o.panning) return "grabbing";
  if (o.tool === "select") return "default";
  if (o.tool === "text") return "text";
  return "crosshair";
}

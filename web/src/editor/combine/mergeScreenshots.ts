// Several screenshots side by side in one picture: equal cells as large as
// the largest of them, each shot centred in its cell at its own size.
import type { CombineItem, CombineLayout } from "./combineStore";

export interface MergeOptions {
  layout: CombineLayout;
  gap: number;
  background?: string;
  timeoutMs?: number;
}

export interface MergedImage {
  bytes: Uint8Array;
  width: number;
  height: number;
}

export interface MergePlacement {
  columns: number;
  rows: number;
  width: number;
  height: number;
  cells: Array<{ x: number; y: number }>;
}

export function gridFor(n: number, layout: CombineLayout): { columns: number; rows: number } {
  if (n <= 0) return { columns: 0, rows: 0 };
  if (layout === "horizontal") return { columns: n, rows: 1 };
  if (layout === "vertical") return { columns: 1, rows: n };
  const columns = Math.ceil(Math.sqrt(n));
  return { columns, rows: Math.ceil(n / columns) };
}

export function planMerge(items: ReadonlyArray<Pick<CombineItem, "width" | "height">>, layout: CombineLayout, gap: number): MergePlacement {
  const { columns, rows } = gridFor(items.length, layout);
  const cellW = Math.max(0, ...items.map((i) => i.width));
  const cellH = Math.max(0, ...items.map((i) => i.height));
  return {
    columns,
    rows,
    width: columns * cellW + Math.max(columns - 1, 0) * gap,
    height: rows * cellH + Math.max(rows - 1, 0) * gap,
    cells: items.map((item, i) => ({
      x: (i % columns) * (cellW + gap) + Math.round((cellW - item.width) / 2),
      y: Math.floor(i / columns) * (cellH + gap) + Math.round((cellH - item.height) / 2),
    })),
  };
}

type Decoded = { image: CanvasImageSource; release: () => void };

async function decode(bytes: Uint8Array): Promise<Decoded> {
  const blob = new Blob([bytes as BlobPart], { type: "image/png" });
  if (typeof createImageBitmap === "function") {
    try {
      const bitmap = await createImageBitmap(blob);
      return { image: bitmap, release: () => bitmap.close() };
    } catch {
      // the element path below decodes what the bitmap path refuses
    }
  }
  const url = URL.createObjectURL(blob);
  try {
    const img = new Image();
    await new Promise<void>((resolve, reject) => {
      img.onload = () => resolve();
      img.onerror = () => reject(new Error("Could not decode screenshot for combining"));
      img.src = url;
    });
    return { image: img, release: () => URL.revokeObjectURL(url) };
  } catch (error) {
    URL.revokeObjectURL(url);
    throw error;
  }
}

function encodePng(canvas: HTMLCanvasElement, timeoutMs: number): Promise<Blob> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("Timed out while combining screenshots")), timeoutMs);
    canvas.toBlob((blob) => {
      clearTimeout(timer);
      if (!blob || blob.size === 0) reject(new Error("Could not create combined screenshot"));
      else resolve(blob);
    }, "image/png");
  });
}

export async function mergeScreenshots(items: readonly CombineItem[], options: MergeOptions): Promise<MergedImage> {
  if (items.length === 0) throw new Error("Add at least one screenshot to combine.");
  const plan = planMerge(items, options.layout, options.gap);
  const decoded: Decoded[] = [];
  try {
    for (const item of items) {
      try {
        decoded.push(await decode(item.bytes));
      } catch {
        throw new Error("Could not decode screenshot for combining");
      }
    }
    const canvas = document.createElement("canvas");
    canvas.width = plan.width;
    canvas.height = plan.height;
    const ctx = canvas.getContext("2d");
    // A canvas beyond the web view's size limit has no context either.
    if (!ctx) throw new Error("Could not prepare combined screenshot canvas.");
    ctx.fillStyle = options.background ?? "#ffffff";
    ctx.fillRect(0, 0, plan.width, plan.height);
    decoded.forEach((d, i) => {
      ctx.drawImage(d.image, plan.cells[i].x, plan.cells[i].y, items[i].width, items[i].height);
      d.release();
    });
    decoded.length = 0;
    const blob = await encodePng(canvas, options.timeoutMs ?? 10_000);
    let buffer: ArrayBuffer;
    try {
      buffer = await blob.arrayBuffer();
    } catch {
      throw new Error("Could not read combined screenshot");
    }
    canvas.width = 1;
    canvas.height = 1;
    return { bytes: new Uint8Array(buffer), width: plan.width, height: plan.height };
  } finally {
    decoded.forEach((d) => d.release());
  }
}

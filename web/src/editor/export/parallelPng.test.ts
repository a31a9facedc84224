import { inflateSync } from "node:zlib";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeStrip, type StripInput } from "./pngStrips";

// A worker that deflates on the page's thread and answers in a later task;
// `failing` makes every worker answer a job with no strip.
let failing = false;
class InlineWorker {
  onmessage: ((e: { data: unknown }) => void) | null = null;
  onerror: (() => void) | null = null;
  terminated = false;
  static made: InlineWorker[] = [];
  constructor() {
    InlineWorker.made.push(this);
  }
  postMessage(m: "ping" | ({ id: number } & StripInput)) {
    const reply = m === "ping" ? "ready" : { id: m.id, strip: failing ? null : encodeStrip(m) };
    setTimeout(() => this.onmessage?.({ data: reply }), 0);
  }
  terminate() {
    this.terminated = true;
  }
}

/** A canvas whose context hands out rows of the picture. */
function canvasOf(width: number, height: number, rgba: Uint8Array) {
  const context = {
    getImageData: (x: number, y: number, w: number, h: number) => {
      expect([x, w]).toEqual([0, width]);
      return { data: rgba.slice(y * width * 4, (y + h) * width * 4) };
    },
  };
  return { width, height, getContext: () => context } as unknown as HTMLCanvasElement;
}

function picture(width: number, height: number) {
  return Uint8Array.from({ length: width * height * 4 }, (_, i) => (i % 13 < 6 ? 90 : (i * 7919) % 251));
}

/** The pixels of an Up-filtered RGBA PNG, read with the zlib reader. */
function pixelsOf(png: Uint8Array, width: number, height: number) {
  const idat: Uint8Array[] = [];
  const view = new DataView(png.buffer, png.byteOffset);
  for (let at = 8; at < png.length; at += 12 + view.getUint32(at))
    if (String.fromCharCode(...png.subarray(at + 4, at + 8)) === "IDAT") idat.push(png.subarray(at + 8, at + 8 + view.getUint32(at)));
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++)
    for (let i = 0; i < stride; i++) out[y * stride + i] = raw[y * (stride + 1) + 1 + i] + (y > 0 ? out[(y - 1) * stride + i] : 0);
  return out;
}

beforeEach(() => {
  vi.resetModules();
  failing = false;
  InlineWorker.made = [];
  vi.stubGlobal("Worker", InlineWorker);
});
afterEach(() => vi.unstubAllGlobals());

describe("the PNG deflated by workers", () => {
  it("splits the rows among the workers and gives the picture's pixels back", async () => {
    vi.stubGlobal("navigator", { hardwareConcurrency: 8 });
    const { encodeCanvasParallelPng, prepareParallelPng } = await import("./parallelPng");
    const any = { minPixels: 0 };
    expect(encodeCanvasParallelPng(canvasOf(10, 300, picture(10, 300)), any)).toBeNull();
    expect(await prepareParallelPng()).toBe(true);
    expect(InlineWorker.made).toHaveLength(4);
    for (const [width, height] of [[37, 300], [5, 129]]) {
      const rgba = picture(width, height);
      const png = await encodeCanvasParallelPng(canvasOf(width, height, rgba), any);
      expect(pixelsOf(png!, width, height)).toEqual(rgba);
    }
    // Too few rows to split, or too small a picture to gain from it: the caller's single-threaded encoder writes it.
    expect(encodeCanvasParallelPng(canvasOf(10, 100, picture(10, 100)), any)).toBeNull();
    expect(encodeCanvasParallelPng(canvasOf(1600, 900, new Uint8Array(0)))).toBeNull();
  });

  it("is not used without cores to spare, and gives up its workers after a failure", async () => {
    vi.stubGlobal("navigator", { hardwareConcurrency: 3 });
    expect(await (await import("./parallelPng")).prepareParallelPng()).toBe(false);

    vi.resetModules();
    vi.stubGlobal("navigator", { hardwareConcurrency: 8 });
    const { encodeCanvasParallelPng, prepareParallelPng } = await import("./parallelPng");
    await prepareParallelPng();
    failing = true;
    await expect(encodeCanvasParallelPng(canvasOf(10, 300, picture(10, 300)), { minPixels: 0 })).rejects.toThrow("PNG strip encoding failed");
    expect(InlineWorker.made.every((w) => w.terminated)).toBe(true);
    expect(encodeCanvasParallelPng(canvasOf(10, 300, picture(10, 300)), { minPixels: 0 })).toBeNull();
  });
});

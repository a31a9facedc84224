import { describe, expect, it } from "vitest";
import { canvasGeometry, resolveLayout } from "./canvasLayout";
import { analysisSize, InsetCache, insetsFromPixels, insetsToApply } from "./contentInsets";
import { computeOutputAspect } from "../export/outputAspect";

const plain = { paddingPercent: 5, borderWidth: 11, autoBalance: false, paddingInsets: null };

describe("padding", () => {
  it("gives 60 px a side and a 2040×1200 canvas for 1920×1080 at 5 % with border 11", () => {
    const g = canvasGeometry(plain, 1920, 1080, "auto");
    expect(g.padding).toEqual({ top: 60, right: 60, bottom: 60, left: 60 });
    expect([g.width, g.height, g.imageX, g.imageY]).toEqual([2040, 1200, 60, 60]);
  });

  it("keeps the border's outer half inside the canvas at padding 0", () => {
    expect(resolveLayout({ ...plain, paddingPercent: 0 }, 1920, 1080).left).toBe(6);
  });

  it("auto-balance evens out a screenshot's own top and bottom bands", () => {
    const s = { ...plain, autoBalance: true, paddingInsets: { top: 0.1, right: 0, bottom: 0.1, left: 0 } };
    // base = round(0.05 × 1080) + 6 = 60
    expect(resolveLayout(s, 1920, 1080)).toEqual({ top: 55, right: 65, bottom: 55, left: 65 });
    expect(resolveLayout({ ...s, paddingInsets: { top: 0, right: 0, bottom: 0, left: 0 } }, 1920, 1080).top).toBe(60);
  });

  it("grows to an output ratio and offsets the image by the growth", () => {
    expect(computeOutputAspect(1000, 500, "1:1")).toEqual({ width: 1000, height: 1000, offsetX: 0, offsetY: 250 });
    expect(computeOutputAspect(800, 800, "1:1")).toBeNull();
    expect(computeOutputAspect(800, 400, "auto")).toBeNull();
    expect(computeOutputAspect(800, 400, "7:3")).toBeNull();
    const g = canvasGeometry({ ...plain, paddingPercent: 0, borderWidth: 0 }, 1000, 500, "1:1");
    expect([g.width, g.height, g.imageX, g.imageY]).toEqual([1000, 1000, 0, 250]);
  });
});

/** An RGBA buffer of one colour with a differently coloured rectangle. */
function picture(w: number, h: number, box: { x0: number; y0: number; x1: number; y1: number } | null) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const inside = box && x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
      data.set(inside ? [20, 40, 200, 255] : [250, 250, 250, 255], (y * w + x) * 4);
    }
  return data;
}

describe("content insets", () => {
  it("a uniform picture has no insets and no confidence", () => {
    const r = insetsFromPixels(picture(64, 32, null), 64, 32);
    expect(r).toEqual({ top: 0, right: 0, bottom: 0, left: 0, confidence: 0 });
    expect(insetsToApply(r)).toBeNull();
  });

  it("measures the empty band on each side of the content", () => {
    // content from x 10..60 of 100, y 20..80 of 100
    const r = insetsFromPixels(picture(100, 100, { x0: 10, y0: 20, x1: 60, y1: 80 }), 100, 100);
    expect(r.top).toBeCloseTo(0.2);
    expect(r.bottom).toBeCloseTo(0.2);
    expect(r.left).toBeCloseTo(0.1);
    expect(r.right).toBeCloseTo(0.4);
    expect(r.confidence).toBe(1);
    expect(insetsToApply(r)).toEqual({ top: r.top, right: r.right, bottom: r.bottom, left: r.left });
  });

  it("analyses at most 256 px on the longer side, small pictures grown", () => {
    expect(analysisSize(100, 50)).toEqual({ width: 256, height: 128 });
    expect(analysisSize(3840, 2160)).toEqual({ width: 256, height: 144 });
  });

  it("the cache drops its first entry when full", () => {
    const cache = new InsetCache(20);
    const r = { top: 0, right: 0, bottom: 0, left: 0, confidence: 0 };
    for (let i = 0; i < 21; i++) cache.set(`u${i}`, r);
    expect(cache.size).toBe(20);
    expect(cache.get("u0")).toBeUndefined();
    expect(cache.get("u20")).toBe(r);
  });
});

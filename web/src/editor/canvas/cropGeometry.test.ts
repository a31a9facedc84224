import { describe, expect, it } from "vitest";
import { constrainCropBox, keepInside } from "./cropGeometry";

describe("crop frame", () => {
  it("refuses boxes below 50 px and keeps 16:9 boxes 16:9", () => {
    expect(constrainCropBox({ x: 0, y: 0, width: 49, height: 200 }, 800, 600, null)).toBeNull();
    const r = constrainCropBox({ x: 10, y: 10, width: 500, height: 400 }, 800, 600, 16 / 9)!;
    expect(r.width / r.height).toBeCloseTo(16 / 9);
    const tall = constrainCropBox({ x: 0, y: 0, width: 160, height: 500 }, 800, 600, 16 / 9)!;
    expect([tall.width, tall.height]).toEqual([160, 90]);
  });

  it("clips to the screenshot and keeps a dragged frame inside it", () => {
    expect(constrainCropBox({ x: -20, y: 0, width: 200, height: 100 }, 800, 600, null)).toEqual({ x: 0, y: 0, width: 180, height: 100 });
    expect(keepInside({ x: 700, y: -5, width: 200, height: 100 }, 800, 600)).toEqual({ x: 600, y: 0, width: 200, height: 100 });
  });
});

import { describe, expect, it } from "vitest";
import { pixelColor, stageCursor, wheelZoom } from "./stageMath";

describe("wheel zoom", () => {
  it("keeps the point under the pointer fixed", () => {
    const z = wheelZoom(1, { x: 30, y: 40 }, { x: 30, y: 40 }, -100);
    expect(z.scale).toBeCloseTo(1.1);
    expect(z.position).toEqual({ x: 30, y: 40 });
  });

  it("ten steps in from 4 stop at 5", () => {
    let s = { scale: 4, position: { x: 0, y: 0 } };
    for (let i = 0; i < 10; i++) s = wheelZoom(s.scale, s.position, { x: 100, y: 100 }, -1);
    expect(s.scale).toBe(5);
  });
});

describe("eyedropper pixel", () => {
  it("reads lower-case hex at rounded coordinates and nothing outside", () => {
    const data = new Uint8ClampedArray([255, 0, 10, 255, 1, 2, 171, 255]);
    expect(pixelColor(data, 2, 1, 0.6, 0.2)).toBe("#0102ab");
    expect(pixelColor(data, 2, 1, -1, 0)).toBeNull();
    expect(pixelColor(data, 2, 1, 0, 1)).toBeNull();
  });

  it("cursor by mode and tool", () => {
    expect(stageCursor({ textSelect: false, eyedropper: true, panning: true, tool: "select" })).toBe("crosshair");
    expect(stageCursor({ textSelect: false, eyedropper: false, panning: false, tool: "arrow" })).toBe("crosshair");
    expect(stageCursor({ textSelect: false, eyedropper: false, panning: false, tool: "select" })).toBe("default");
  });
});

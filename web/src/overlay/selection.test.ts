import { describe, expect, it } from "vitest";
import {
  handleAt,
  moveSelection,
  resizeSelection,
  selectionFromDrag,
  toPhysical,
  type Handle,
  type Point,
  type Rect,
} from "./selection";

const screen = { width: 800, height: 600 };

describe("selection from a drag", () => {
  it.each([
    [{ startX: 10, startY: 10, endX: 19, endY: 210 }, null],
    [{ startX: 30, startY: 40, endX: 20, endY: 30 }, { x: 20, y: 30, width: 10, height: 10 }],
    [{ startX: 5, startY: 5, endX: 105, endY: 14.9 }, null],
  ])("%j gives %j", (drag, expected) => {
    expect(selectionFromDrag(drag)).toEqual(expected);
  });
});

describe("handle hits", () => {
  const small: Rect = { x: 100, y: 100, width: 10, height: 10 };
  it.each<[Point, Handle | null]>([
    // The top-left corner is also within the top edge's reach: the corner wins.
    [{ x: 100, y: 100 }, "nw"],
    [{ x: 110, y: 100 }, "ne"],
    [{ x: 100, y: 110 }, "sw"],
    [{ x: 110, y: 110 }, "se"],
    [{ x: 92, y: 92 }, "nw"],
    [{ x: 91.5, y: 100 }, null],
  ])("%j on a 10-pixel selection hits %s", (p, h) => {
    expect(handleAt(small, p)).toBe(h);
  });

  it("finds the edges of a large selection", () => {
    const big: Rect = { x: 0, y: 0, width: 200, height: 100 };
    expect(handleAt(big, { x: 100, y: 3 })).toBe("n");
    expect(handleAt(big, { x: 100, y: 100 })).toBe("s");
    expect(handleAt(big, { x: 0, y: 50 })).toBe("w");
    expect(handleAt(big, { x: 205, y: 50 })).toBe("e");
    expect(handleAt(big, { x: 100, y: 50 })).toBeNull();
  });
});

describe("moving", () => {
  it("stops at the window edge and keeps the size", () => {
    const r = moveSelection({ x: 600, y: 100, width: 150, height: 80 }, 500, -400, screen);
    expect(r).toEqual({ x: 650, y: 0, width: 150, height: 80 });
  });
});

describe("resizing", () => {
  const saved: Rect = { x: 100, y: 100, width: 200, height: 100 };
  it.each<[Handle, Point, Rect]>([
    ["nw", { x: 50, y: 40 }, { x: 50, y: 40, width: 250, height: 160 }],
    ["nw", { x: 400, y: 400 }, { x: 290, y: 190, width: 10, height: 10 }],
    ["n", { x: 0, y: -50 }, { x: 100, y: 0, width: 200, height: 200 }],
    ["w", { x: 295, y: 0 }, { x: 290, y: 100, width: 10, height: 100 }],
    ["e", { x: 0, y: 0 }, { x: 100, y: 100, width: 10, height: 100 }],
    ["e", { x: 2000, y: 0 }, { x: 100, y: 100, width: 700, height: 100 }],
    ["se", { x: 120, y: 2000 }, { x: 100, y: 100, width: 20, height: 500 }],
    ["s", { x: 0, y: 50 }, { x: 100, y: 100, width: 200, height: 10 }],
    ["ne", { x: 900, y: 20 }, { x: 100, y: 20, width: 700, height: 180 }],
    ["sw", { x: -30, y: 900 }, { x: 0, y: 100, width: 300, height: 500 }],
  ])("%s to %j gives %j", (handle, pointer, expected) => {
    expect(resizeSelection(saved, handle, pointer, screen)).toEqual(expected);
  });
});

describe("device pixels", () => {
  it("rounds each value to the nearest integer, halves upward", () => {
    expect(toPhysical({ x: 10, y: 20, width: 100.3, height: 50 }, 1.5)).toEqual({
      x: 15,
      y: 30,
      width: 150,
      height: 75,
    });
    expect(toPhysical({ x: 0.5, y: 1.5, width: 2.5, height: 3.49 }, 1)).toEqual({ x: 1, y: 2, width: 3, height: 3 });
  });
});

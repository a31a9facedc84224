import { describe, expect, it } from "vitest";
import { catalogueGradient, linearPoints, parseCssGradient } from "./gradientGeometry";

describe("background gradients", () => {
  it("runs 0° left to right and 90° top to bottom through the centre", () => {
    const a = linearPoints(200, 100, 0);
    expect(a.start).toEqual({ x: 0, y: 50 });
    expect(a.end).toEqual({ x: 200, y: 50 });
    const b = linearPoints(200, 100, 90);
    expect(b.start.x).toBeCloseTo(100);
    expect([b.start.y, b.end.y]).toEqual([0, 100]);
  });

  it("spreads catalogue colours evenly", () => {
    expect(catalogueGradient({ colors: ["#000", "#888", "#fff"], angle: 135 }, 10, 10).stops).toEqual([0, "#000", 0.5, "#888", 1, "#fff"]);
  });

  it.each([
    ["no angle means top to bottom", "linear-gradient(#ff0000, #0000ff)", { y0: 0, y1: 100 }],
    ["180deg is top to bottom", "linear-gradient(180deg, #ff0000, #0000ff)", { y0: 0, y1: 100 }],
    ["90deg is left to right", "linear-gradient(90deg, #ff0000, #0000ff)", { x0: 0, x1: 200 }],
  ])("%s", (_name, css, expected) => {
    const g = parseCssGradient(css, 200, 100);
    expect(g?.kind).toBe("linear");
    if (g?.kind !== "linear") return;
    if ("y0" in expected) {
      expect(g.start.y).toBeCloseTo(expected.y0);
      expect(g.end.y).toBeCloseTo(expected.y1);
    } else {
      expect(g.start.x).toBeCloseTo(expected.x0);
      expect(g.end.x).toBeCloseTo(expected.x1);
    }
  });

  it("keeps commas inside colour functions and reads percentage positions", () => {
    const g = parseCssGradient("linear-gradient(135deg, rgba(0, 0, 0, 0.5) 10%, #fff 90%)", 100, 100)!;
    expect(g.stops).toEqual([0.1, "rgba(0, 0, 0, 0.5)", 0.9, "#fff"]);
    const r = parseCssGradient("radial-gradient(circle, #000, #fff)", 100, 40)!;
    expect(r).toMatchObject({ kind: "radial", radius: 50, stops: [0, "#000", 1, "#fff"] });
    expect(parseCssGradient("conic-gradient(#000, #fff)", 1, 1)).toBeNull();
  });
});

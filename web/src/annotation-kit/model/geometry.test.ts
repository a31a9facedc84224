import { describe, expect, it } from "vitest";
import {
  calloutLeaderStart,
  colorWithOpacity,
  constrainSquare,
  dashPattern,
  defaultCurveControlPoint,
  resolveCalloutBubble,
  snapAngle45,
} from "./geometry";

describe("drawing helpers", () => {
  it.each([
    ["dashed", 3, [9, 6]],
    ["dashed", 1, [6, 4]],
    ["dotted", 3, [3, 6]],
    ["dotted", 0, [1, 3]],
    ["solid", 3, undefined],
  ] as const)("dash of %s at width %d", (style, width, want) => {
    expect(dashPattern(style, width)).toEqual(want);
  });

  it.each([
    ["#ff0000", 0.5, "rgba(255, 0, 0, 0.5)"],
    ["rgba(0, 0, 255, 0.5)", 0.5, "rgba(0, 0, 255, 0.25)"],
    ["#ff0000", 1, "#ff0000"],
    ["transparent", 0.3, "transparent"],
    ["papayawhip", 0.3, "papayawhip"],
  ])("%s at opacity %d", (colour, opacity, want) => {
    expect(colorWithOpacity(colour, opacity)).toBe(want);
  });

  it("bends a curve below a left-to-right arrow and keeps the offset within 40..120", () => {
    expect(defaultCurveControlPoint(0, 0, 200, 0)).toEqual({ x: 100, y: 50 });
    expect(defaultCurveControlPoint(0, 0, 100, 0)).toEqual({ x: 50, y: 40 });
    expect(defaultCurveControlPoint(0, 0, 1000, 0)).toEqual({ x: 500, y: 120 });
    expect(defaultCurveControlPoint(5, 5, 5.5, 5)).toEqual({ x: 5.25, y: -55 });
  });

  it("snaps to 45° keeping the length", () => {
    const p = snapAngle45({ x: 0, y: 0 }, { x: 100, y: 40 });
    expect(p.x).toBeCloseTo(107.7, 1);
    expect(p.y).toBeCloseTo(0, 6);
    const d = snapAngle45({ x: 0, y: 0 }, { x: 50, y: 60 });
    expect(d.x).toBeCloseTo(d.y, 6);
  });

  it("squares a drag in every direction, a zero offset counting as positive", () => {
    expect(constrainSquare({ x: 10, y: 10 }, { x: 40, y: 20 })).toEqual({ x: 40, y: 40 });
    expect(constrainSquare({ x: 10, y: 10 }, { x: 0, y: -30 })).toEqual({ x: -30, y: -30 });
    expect(constrainSquare({ x: 10, y: 10 }, { x: 10, y: -5 })).toEqual({ x: 25, y: -5 });
  });

  it("places the callout bubble at the release point or beside the anchor", () => {
    const anchor = { x: 100, y: 50 };
    expect(resolveCalloutBubble(anchor, { x: 103, y: 54 }, 1)).toEqual({ x: 180, y: 0 });
    expect(resolveCalloutBubble({ x: 100, y: 200 }, { x: 100, y: 200 }, 0.5)).toEqual({ x: 260, y: 40 });
    expect(resolveCalloutBubble(anchor, { x: 110, y: 50 }, 1)).toEqual({ x: 110, y: 50 });
    expect(resolveCalloutBubble(anchor, { x: 104, y: 50 }, 2)).toEqual({ x: 104, y: 50 });
    expect(resolveCalloutBubble(anchor, { x: 101, y: 50 }, Number.NaN)).toEqual({ x: 180, y: 0 });
  });

  it("starts the leader at the bubble's edge, or its centre when the anchor is inside", () => {
    const bubble = { x: 0, y: 0, width: 200, height: 100 };
    expect(calloutLeaderStart(bubble, { x: 50, y: 50 })).toEqual({ x: 100, y: 50 });
    expect(calloutLeaderStart(bubble, { x: 400, y: 50 })).toEqual({ x: 200, y: 50 });
    expect(calloutLeaderStart(bubble, { x: 100, y: 250 })).toEqual({ x: 100, y: 100 });
    const corner = calloutLeaderStart(bubble, { x: 300, y: 150 });
    expect(corner.x).toBeCloseTo(200);
    expect(corner.y).toBeCloseTo(100);
  });
});

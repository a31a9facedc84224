import { describe, expect, it } from "vitest";
import { DEFAULT_TOOL_STYLE } from "../../editor/document/annotationTypes";
import { annotationFromDrag, annotationFromStroke, annotationFromText, constrainedPoint, numberAnnotation } from "./creation";

const style = { ...DEFAULT_TOOL_STYLE, fillColor: "#00ff00", fillOpacity: 0.5 };
const o = { x: 10, y: 20 };

describe("creation rules", () => {
  it("creates nothing below 5 px in both directions", () => {
    expect(annotationFromDrag("rectangle", o, { x: 14, y: 23 }, style)).toBeNull();
    expect(annotationFromDrag("rectangle", o, { x: 14, y: 26 }, style)).not.toBeNull();
  });

  it.each([
    ["rectangle", { type: "rectangle", x: 10, y: 20, width: 4, height: 6, fill: "#00ff00", fillOpacity: 0.5, stroke: "#ff0000", strokeWidth: 3, lineStyle: "solid" }],
    ["ellipse", { type: "ellipse", x: 12, y: 23, radiusX: 2, radiusY: 3, fill: "#00ff00" }],
    ["line", { type: "line", x: 0, y: 0, points: [10, 20, 14, 26], pointerLength: 10, pointerWidth: 10 }],
    ["arrow", { type: "arrow", points: [10, 20, 14, 26], pointerAtStart: false, pointerStyle: "triangle", curved: false }],
    ["spotlight", { type: "spotlight", x: 10, y: 20, width: 4, height: 6, shape: "rectangle" }],
    ["blur", { type: "blur", width: 4, height: 6, effectType: "blur", intensity: 15 }],
    ["focusBlur", { type: "focusBlur", width: 4, height: 6, intensity: 20 }],
  ])("a 4×6 drag with %s", (tool, want) => {
    const a = annotationFromDrag(tool, o, { x: 14, y: 26 }, style);
    expect(a).toMatchObject({ ...want, rotation: 0, draggable: true });
  });

  it("normalises a drag up and left and bends a curved arrow", () => {
    expect(annotationFromDrag("rectangle", { x: 50, y: 50 }, { x: 20, y: 10 }, style)).toMatchObject({ x: 20, y: 10, width: 30, height: 40 });
    const arrow = annotationFromDrag("arrow", { x: 0, y: 0 }, { x: 200, y: 0 }, { ...style, arrowCurved: true });
    expect(arrow).toMatchObject({ curved: true, controlPoint: { x: 100, y: 50 } });
  });

  it("applies Shift per tool", () => {
    expect(constrainedPoint("arrow", { x: 0, y: 0 }, { x: 100, y: 40 }, true).x).toBeCloseTo(107.7, 1);
    expect(constrainedPoint("rectangle", { x: 0, y: 0 }, { x: 100, y: 40 }, true)).toEqual({ x: 100, y: 100 });
    expect(constrainedPoint("freehand", { x: 0, y: 0 }, { x: 100, y: 40 }, true)).toEqual({ x: 100, y: 40 });
    expect(constrainedPoint("rectangle", { x: 0, y: 0 }, { x: 100, y: 40 }, false)).toEqual({ x: 100, y: 40 });
  });

  it("turns a plain click into a two-point stroke and styles the highlighter", () => {
    expect(annotationFromStroke("freehand", [5, 5, 5, 5], style)).toMatchObject({ type: "freehand", points: [5, 5, 5, 5], strokeWidth: 3 });
    expect(annotationFromStroke("freehand", [5, 5], style)).toBeNull();
    expect(annotationFromStroke("highlighter", [0, 0, 9, 9], style)).toMatchObject({ stroke: "#FFEB3B", strokeWidth: 20, opacity: 0.45 });
  });

  it.each([
    [0.5, 3, 32, 28],
    [0.1, 30, 200, 175],
    [1, 3, 16, 14],
    [4, 3, 10, 8.75],
  ])("a number at zoom %d with stroke %d has radius %d and font %d", (scale, strokeWidth, radius, fontSize) => {
    const n = numberAnnotation({ x: 1, y: 2 }, 7, { ...style, strokeWidth }, scale);
    expect(n).toMatchObject({ type: "number", x: 1, y: 2, number: 7, radius, fontSize, fill: "#ff0000", textColor: "#ffffff" });
  });

  it("sizes a callout bubble from its font and ignores a blank entry", () => {
    const ctx = { kind: "callout", anchorX: 3, anchorY: 4 } as const;
    expect(annotationFromText("hi", { x: 50, y: 60 }, ctx, { ...style, fontSize: 18 }, 1)).toMatchObject({
      type: "callout",
      bubbleX: 50,
      bubbleY: 60,
      bubbleWidth: 200,
      bubbleHeight: 70,
      anchorX: 3,
      anchorY: 4,
      leaderStroke: "#ff0000",
      showArrowhead: true,
    });
    expect(annotationFromText("hi", { x: 0, y: 0 }, ctx, { ...style, fontSize: 100 }, 1)?.bubbleHeight).toBe(240);
    expect(annotationFromText("   ", { x: 0, y: 0 }, { kind: "text" }, style, 1)).toBeNull();
  });

  it("sizes a text by the zoom and outlines it only with the stroke effect", () => {
    const t = annotationFromText("  note ", { x: 1, y: 2 }, { kind: "text" }, { ...style, fontSize: 30, textEffect: "stroke" }, 0.5);
    expect(t).toMatchObject({ type: "text", text: "note", fontSize: 60, stroke: "#ffffff", strokeWidth: 4, fill: "#ff0000" });
    const plain = annotationFromText("x", { x: 1, y: 2 }, { kind: "text" }, { ...style, textEffect: "shadow" }, 1);
    expect(plain?.stroke).toBeUndefined();
  });
});

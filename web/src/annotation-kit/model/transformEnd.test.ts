import { describe, expect, it } from "vitest";
import type { Annotation } from "../../editor/document/annotationTypes";
import { calloutResizePatch, transformEndPatch } from "./transformEnd";

const at = (patch: Partial<Annotation>): Annotation => ({ id: "a", type: "rectangle", x: 0, y: 0, rotation: 0, draggable: true, ...patch });
const t = (scaleX: number, scaleY: number, extra: Partial<{ rotation: number; width: number }> = {}) => ({ x: 7, y: 8, rotation: 0, scaleX, scaleY, ...extra });

describe("transform end", () => {
  it.each([
    ["rectangle", { width: 100, height: 50 }, t(2, 0.05), { width: 200, height: 5 }],
    ["blur", { width: 100, height: 50 }, t(0.5, 3), { width: 50, height: 150 }],
    ["spotlight", { width: 100, height: 50 }, t(0.1, 1), { width: 20, height: 50 }],
    ["focusBlur", { width: 100, height: 50 }, t(1.5, 0.2), { width: 150, height: 20 }],
    ["ellipse", { radiusX: 30 }, t(2, 2), { radiusX: 60, radiusY: 100 }],
    ["ellipse", { radiusX: 30, radiusY: 2 }, t(0.1, 1), { radiusX: 5, radiusY: 5 }],
    ["text", { fontSize: 20 }, t(1, 2), { fontSize: 40 }],
    ["text", { fontSize: 20 }, t(1, 0.1), { fontSize: 8 }],
    ["text", {}, t(1, 1.5), { fontSize: 24 }],
    ["text", { fontSize: 20, width: 100 }, t(1.5, 1), { fontSize: 20, width: 150 }],
    ["text", { fontSize: 20 }, t(0.01, 1, { width: 100 }), { width: 5 }],
    ["number", { radius: 16, fontSize: 14 }, t(2, 3), { radius: 48, fontSize: 42 }],
    ["number", {}, t(0.1, 0.1), { radius: 5, fontSize: 8 }],
    ["line", { points: [0, 0, 10, 20] }, t(2, 0.5), { points: [0, 0, 20, 10] }],
    ["arrow", { points: [1, 2, 3, 4], controlPoint: { x: 10, y: 10 } }, t(2, 3), { points: [2, 6, 6, 12], controlPoint: { x: 20, y: 30 } }],
    ["freehand", { points: [1, 1, 2, 2, 3, 3] }, t(3, 1), { points: [3, 1, 6, 2, 9, 3] }],
    ["highlighter", { points: [4, 4, 8, 8] }, t(0.5, 0.5), { points: [2, 2, 4, 4] }],
  ] as const)("%s %j scaled %j", (type, fields, transform, want) => {
    const patch = transformEndPatch(at({ type, ...fields } as Partial<Annotation>), transform);
    expect(patch).toMatchObject({ x: 7, y: 8, ...want });
  });

  it("leaves a text's wrap width alone when only the height changed", () => {
    expect(transformEndPatch(at({ type: "text", fontSize: 20, width: 100 }), t(1.0000001, 2))).not.toHaveProperty("width");
  });

  it("keeps the stored rotation of kinds that do not turn and takes it for the others", () => {
    expect(transformEndPatch(at({ type: "blur", width: 9, height: 9 }), t(1, 1, { rotation: 30 })).rotation).toBe(0);
    expect(transformEndPatch(at({ type: "number", radius: 9 }), t(1, 1, { rotation: 30 })).rotation).toBe(0);
    expect(transformEndPatch(at({ type: "rectangle", width: 9, height: 9 }), t(1, 1, { rotation: 30 })).rotation).toBe(30);
  });

  it("stores a resized callout bubble at its new box", () => {
    expect(calloutResizePatch({ x: 5, y: 6, width: 200, height: 70 }, 1.5, 0.01)).toEqual({
      x: 5,
      y: 6,
      bubbleX: 5,
      bubbleY: 6,
      bubbleWidth: 300,
      bubbleHeight: 5,
    });
  });
});

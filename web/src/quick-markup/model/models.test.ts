import { describe, expect, it } from "vitest";
import { normalizeQuickMarkupCrop, promotionCrop, cropFromFrame } from "./crop";
import { fitQuickMarkupLayout } from "./layout";
import { placeQuickMarkupToolbars, initialToolbarPlacement } from "./placement";
import { decideQuickMarkupKey } from "./keys";

describe("crop normalisation", () => {
  const W = 400;
  const H = 300;
  it.each([
    ["no crop", null, { x: 0, y: 0, width: W, height: H }],
    ["past the right edge", { x: W + 10, y: 0, width: 5, height: H }, { x: W - 1, y: 0, width: 1, height: H }],
    ["negative width", { x: 300, y: 10, width: -100, height: 20 }, { x: 200, y: 10, width: 100, height: 20 }],
    ["not finite", { x: NaN, y: Infinity, width: NaN, height: NaN }, { x: 0, y: 0, width: W, height: H }],
    ["zero size", { x: 50, y: 60, width: 0, height: 0 }, { x: 50, y: 60, width: 1, height: 1 }],
    ["hanging over", { x: -20, y: 250, width: 100, height: 100 }, { x: 0, y: 250, width: 80, height: 50 }],
  ])("%s", (_name, rect, expected) => {
    expect(normalizeQuickMarkupCrop({ width: W, height: H }, rect)).toEqual(expected);
  });
});

describe("promotion crop", () => {
  it.each([
    ["scaled", { x: 10, y: 10, width: 30, height: 15 }, 2, { x: 20, y: 20, width: 60, height: 30 }],
    ["past the right edge", { x: 90, y: 0, width: 50, height: 10 }, 1, { x: 90, y: 0, width: 10, height: 10 }],
    ["rounds to zero width", { x: 5, y: 5, width: 0.2, height: 3 }, 1, { x: 5, y: 5, width: 1, height: 3 }],
    ["bad scale counts as 1", { x: 1, y: 1, width: 2, height: 2 }, NaN, { x: 1, y: 1, width: 2, height: 2 }],
    ["beyond everything", { x: 500, y: 500, width: 9, height: 9 }, 1, { x: 99, y: 49, width: 1, height: 1 }],
  ])("%s", (_name, sel, scale, expected) => {
    expect(promotionCrop(sel, { width: 100, height: 50 }, scale)).toEqual(expected);
  });
});

describe("crop frame end", () => {
  it.each([
    ["shrunk below 12", { x: 5, y: 5, width: 20, height: 20, scaleX: 0.1, scaleY: 0.1 }, { x: 5, y: 5, width: 12, height: 12 }],
    ["dragged out", { x: 95, y: -10, width: 30, height: 30, scaleX: 1, scaleY: 1 }, { x: 88, y: 0, width: 12, height: 30 }],
    ["grown past the image", { x: 10, y: 10, width: 50, height: 50, scaleX: 3, scaleY: 1 }, { x: 10, y: 10, width: 90, height: 40 }],
  ])("%s", (_name, node, expected) => {
    expect(cropFromFrame(node, { width: 100, height: 50 })).toEqual(expected);
  });
});

describe("layout", () => {
  it("shrinks a large image and centres it", () => {
    const l = fitQuickMarkupLayout({ width: 1000, height: 500 }, { width: 2000, height: 500 }, { x: 200, y: 100, width: 400, height: 200 });
    expect(l.scale).toBe(0.5);
    expect(l.source).toEqual({ x: 0, y: 125, width: 1000, height: 250 });
    expect(l.crop).toEqual({ x: 100, y: 175, width: 200, height: 100 });
  });
  it("never enlarges", () => {
    const l = fitQuickMarkupLayout({ width: 1000, height: 800 }, { width: 400, height: 200 }, { x: 0, y: 0, width: 400, height: 200 });
    expect(l.scale).toBe(1);
    expect(l.source).toEqual({ x: 300, y: 300, width: 400, height: 200 });
  });
});

describe("toolbar placement", () => {
  const viewport = { width: 1000, height: 700 };
  it("puts the rail right and the actions below when they fit", () => {
    const p = placeQuickMarkupToolbars({ viewport, crop: { x: 200, y: 150, width: 400, height: 400 } });
    expect(p.rail).toMatchObject({ side: "right", x: 612, y: 195, orientation: "vertical", tooltipSide: "left" });
    expect(p.actions).toMatchObject({ side: "bottom", x: 262, y: 562, tooltipSide: "top" });
  });
  it("moves the rail to the left when the right side is full", () => {
    const p = placeQuickMarkupToolbars({ viewport, crop: { x: 400, y: 150, width: 600, height: 400 } });
    expect(p.rail).toMatchObject({ side: "left", x: 328, y: 195, tooltipSide: "right" });
  });
  it("clamps both bars into the area at the least covering side when nothing fits", () => {
    const crop = { x: 0, y: 0, width: 1000, height: 700 };
    const p = placeQuickMarkupToolbars({ viewport, crop });
    for (const bar of [p.rail, p.actions]) {
      expect(bar.x).toBeGreaterThanOrEqual(12);
      expect(bar.y).toBeGreaterThanOrEqual(12);
      expect(bar.x + bar.width).toBeLessThanOrEqual(988);
      expect(bar.y + bar.height).toBeLessThanOrEqual(688);
    }
    expect(p.rail.side).toBe("right");
  });
  it("keeps clear of the settings bar", () => {
    const p = placeQuickMarkupToolbars({ viewport, crop: { x: 200, y: 150, width: 400, height: 300 }, settingsBar: { width: 1000, height: 700 } });
    expect(p.rail.side).toBe("right");
    const q = placeQuickMarkupToolbars({ viewport, crop: { x: 300, y: 200, width: 400, height: 300 }, settingsBar: { width: 300, height: 40 } });
    expect(q.actions).toMatchObject({ side: "bottom", y: 512 });
  });
  it("starts at the right edge before any layout", () => {
    const p = initialToolbarPlacement(viewport);
    expect(p.rail).toMatchObject({ x: 928, y: 195, orientation: "vertical" });
    expect(p.actions).toMatchObject({ x: 712, y: 628 });
  });
});

describe("keys", () => {
  const press = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; isComposing: boolean }> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  });
  const idle = { operationActive: false, inTextField: false, editingText: false };
  it.each([
    ["Escape", press("Escape"), idle, "escape"],
    ["Escape in a text field", press("Escape"), { ...idle, inTextField: true }, "escape"],
    ["Ctrl+Enter while editing", press("Enter", { ctrlKey: true }), { ...idle, inTextField: true, editingText: true }, "commit-text"],
    ["Enter in a text field", press("Enter"), { ...idle, inTextField: true, editingText: true }, null],
    ["Ctrl+Z in a text field", press("z", { ctrlKey: true }), { ...idle, inTextField: true }, null],
    ["Ctrl+Z", press("z", { ctrlKey: true }), idle, "undo"],
    ["Ctrl+Shift+Z", press("Z", { ctrlKey: true, shiftKey: true }), idle, "redo"],
    ["Cmd+C", press("c", { metaKey: true }), idle, "copy"],
    ["Ctrl+S", press("s", { ctrlKey: true }), idle, "save"],
    ["Enter", press("Enter"), idle, "copy"],
    ["Ctrl+C while copying", press("c", { ctrlKey: true }), { ...idle, operationActive: true }, null],
    ["composing", press("Enter", { isComposing: true }), idle, null],
    ["a letter", press("a"), idle, null],
  ])("%s", (_name, e, ctx, expected) => {
    expect(decideQuickMarkupKey(e, ctx)).toBe(expected);
  });
});

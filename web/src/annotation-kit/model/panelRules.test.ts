import { describe, expect, it } from "vitest";
import { layerLabel } from "./layerLabel";
import { matchesHotkey } from "./matchesHotkey";
import { reshapeCropToRatio } from "./cropRatio";
import { computeSourceSignature } from "./sourceSignature";

const key = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean }> = {}, code = "") => ({
  key,
  code,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe("layer labels", () => {
  it.each([
    [{ type: "rectangle" }, 2, "Rectangle 3"],
    [{ type: "focusBlur" }, 0, "Focus Blur 1"],
    [{ type: "sticker" }, 4, "sticker 5"],
    [{ type: "number", number: 7 }, 0, "Number 7"],
    [{ type: "text", text: "Short" }, 0, "Short"],
    [{ type: "callout", text: "abcdefghijklmnopqrstuvwxyz" }, 0, "abcdefghijklmnopqrst..."],
    [{ type: "text", text: "" }, 1, "Text 2"],
  ])("%j at %d", (a, index, want) => {
    expect(layerLabel(a as never, index)).toBe(want);
  });
});

describe("matchesHotkey", () => {
  it.each([
    ["CommandOrControl+S", key("s", { ctrlKey: true }), true],
    ["CommandOrControl+S", key("s", { metaKey: true }), true],
    ["CommandOrControl+S", key("s"), false],
    ["CommandOrControl+S", key("s", { ctrlKey: true, shiftKey: true }), false],
    ["CommandOrControl+Shift+S", key("S", { ctrlKey: true, shiftKey: true }), true],
    ["Ctrl+C", key("c", { ctrlKey: true }), true],
    ["Ctrl+C", key("c", { ctrlKey: true, metaKey: true }), false],
    ["Cmd+C", key("c", { metaKey: true }), true],
    ["Alt+1", key("¡", { altKey: true }, "Digit1"), true],
    ["Control+Ж", key("ж", { ctrlKey: true }), true],
    ["Ctrl+C", key("с", { ctrlKey: true }, "KeyC"), true],
    ["S", key("s", { ctrlKey: true }), false],
    ["F5", key("F5", {}, "F5"), true],
    ["", key("s"), false],
  ])("%s against %j", (accelerator, e, want) => {
    expect(matchesHotkey(e, accelerator)).toBe(want);
  });
});

describe("crop ratio", () => {
  it.each([
    [{ x: 100, y: 80, width: 800, height: 640 }, 16 / 9, 1000, 800, { x: 100, y: 175, width: 800, height: 450 }],
    [{ x: 100, y: 80, width: 800, height: 640 }, null, 1000, 800, { x: 100, y: 80, width: 800, height: 640 }],
    [{ x: 100, y: 80, width: 800, height: 640 }, 9 / 16, 1000, 800, { x: 320, y: 80, width: 360, height: 640 }],
    [{ x: 900, y: 0, width: 100, height: 800 }, 1, 1000, 800, { x: 900, y: 350, width: 100, height: 100 }],
    [{ x: 0, y: 0, width: 1000, height: 100 }, 16 / 9, 100, 1000, { x: 5, y: 474.6875, width: 90, height: 50.625 }],
  ])("%j to %d in %d×%d", (r, ratio, w, h, want) => {
    const got = reshapeCropToRatio(r, ratio, w, h);
    for (const k of ["x", "y", "width", "height"] as const) expect(got[k]).toBeCloseTo(want[k], 6);
  });
});

describe("source signature", () => {
  it("numbers pictures in order of first use and marks a missing one", () => {
    const a = new Image();
    const b = new Image();
    const first = computeSourceSignature({ generation: 3, objectUrl: "blob:x", imageElement: a });
    const second = computeSourceSignature({ objectUrl: "blob:x", imageElement: b });
    const n = Number(first.split("image:")[1]);
    expect(first).toBe(`3|blob:x|image:${n}`);
    expect(second).toBe(`|blob:x|image:${n + 1}`);
    expect(computeSourceSignature({ objectUrl: "blob:x", imageElement: a })).toBe(`|blob:x|image:${n}`);
    expect(computeSourceSignature({ objectUrl: "blob:y", imageElement: null })).toBe("|blob:y|no-image");
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import { anchoredPosition, fitWatermarkImage, textBox, tileCover, watermarkFontSize, watermarkVisible } from "./watermarkGeometry";
import { DEFAULT_WATERMARK, useWatermarkStore } from "./watermarkStore";
import { prepareWatermarkImage } from "./prepareWatermarkImage";

const wm = () => useWatermarkStore.getState();
beforeEach(() => useWatermarkStore.setState({ ...DEFAULT_WATERMARK }));

describe("sizes and places", () => {
  it.each([
    [2040, 1200, 30],
    [400, 300, 28],
    [6000, 8000, 150],
  ])("auto size on %i×%i is %i", (W, H, s) => {
    expect(watermarkFontSize({ autoSize: true, fontSize: 24 }, W, H)).toBe(s);
  });

  it("anchors a box at the corners, never left of 0", () => {
    expect(anchoredPosition("bottom-right", { width: 200, height: 30 }, 2040, 1200, 20)).toEqual({ x: 1820, y: 1150 });
    expect(anchoredPosition("top-right", { width: 3000, height: 30 }, 2040, 1200, 20)).toEqual({ x: 0, y: 20 });
    expect(anchoredPosition("nowhere", { width: 200, height: 30 }, 2040, 1200, 20)).toEqual({ x: 1820, y: 1150 });
  });

  it("measures without a canvas as 0.6 em per character", () => {
    expect(textBox("abcd", 30, "Arial", () => null)).toEqual({ width: 72, height: 30 });
    expect(textBox("abcd", 30, "Arial", () => 71.2)).toEqual({ width: 72, height: 30 });
  });

  it("tiles a 1000×1000 canvas with a square of side 2000 at (−500, −500)", () => {
    const t = tileCover(1000, 1000);
    expect(t.side).toBeCloseTo(2000);
    expect(t.x).toBeCloseTo(-500);
    expect(t.y).toBeCloseTo(-500);
  });

  it("draws nothing for a blank text or an image type without a picture", () => {
    expect(watermarkVisible({ enabled: true, type: "text", text: "  " }, 100, 100, false)).toBe(false);
    expect(watermarkVisible({ enabled: true, type: "image", text: "" }, 100, 100, false)).toBe(false);
    expect(watermarkVisible({ enabled: true, type: "text", text: "x" }, 100, 100, false)).toBe(true);
  });

  it("fits a 1000×400 image into 512×205", () => {
    expect(fitWatermarkImage(1000, 400)).toEqual({ width: 512, height: 205 });
    expect(fitWatermarkImage(300, 200)).toEqual({ width: 300, height: 200 });
  });
});

describe("store", () => {
  it("a drag to (−15.6, 40.4) stores (0, 40); a 1.5× frame on size 30 stores 45 and ends auto size", () => {
    wm().setManualPosition({ x: -15.6, y: 40.4 });
    expect(wm().manualPosition).toEqual({ x: 0, y: 40 });
    wm().resizeTextWatermark(30 * 1.5);
    expect([wm().fontSize, wm().autoSize]).toEqual([45, false]);
  });

  it("choosing an anchor or tile mode forgets the dragged position", () => {
    wm().setManualPosition({ x: 5, y: 5 });
    wm().setPosition("center");
    expect(wm().manualPosition).toBeNull();
    wm().setManualPosition({ x: 5, y: 5 });
    wm().setMode("tile");
    expect(wm().manualPosition).toBeNull();
  });

  it("never stores the picture", () => {
    wm().setImageDataUrl("data:image/png;base64,AAAA");
    wm().setType("image");
    const stored = JSON.parse(localStorage.getItem("quorvane-watermark-settings")!);
    expect(stored.version).toBe(3);
    expect(stored.state.type).toBe("image");
    expect("imageDataUrl" in stored.state).toBe(false);
  });
});

describe("prepareWatermarkImage", () => {
  it.each([
    ["a GIF", () => new File(["x"], "a.gif", { type: "image/gif" }), "Only PNG, SVG, JPEG, and WebP are supported."],
    ["a 3 MiB PNG", () => new File([new Uint8Array(3 * 1024 * 1024)], "a.png", { type: "image/png" }), "Watermark image must be 2MB or smaller."],
  ])("refuses %s", async (_name, file, message) => {
    await expect(prepareWatermarkImage(file())).rejects.toThrow(message);
  });
});

import { hexToHsv, hexToRgb, hslToRgb, hsvToHex, isHexColor, rgbToHex, rgbToHsl } from "./color";

describe("colour conversions", () => {
  it("rounds and limits channels when writing hex", () => {
    expect(rgbToHex(255.6, -3, 16)).toBe("#ff0010");
    expect(rgbToHex(0, 0, 0)).toBe("#000000");
  });

  it("keeps grey stable through HSV", () => {
    const hsv = hexToHsv("#808080");
    expect(hsv.h).toBe(0);
    expect(hsv.s).toBe(0);
    expect(hsv.v).toBeCloseTo(50.2, 1);
    expect(hsvToHex(0, 0, 50.2)).toBe("#808080");
  });

  it.each([
    ["#ff0000", 0, 100, 100],
    ["#00ff00", 120, 100, 100],
    ["#0000ff", 240, 100, 100],
    ["#ff00ff", 300, 100, 100],
    ["#ff0080", 329.88, 100, 100],
  ])("%s round-trips through HSV", (hex, h, s, v) => {
    const hsv = hexToHsv(hex);
    expect(hsv.h).toBeCloseTo(h, 1);
    expect(hsv.s).toBeCloseTo(s, 5);
    expect(hsv.v).toBeCloseTo(v, 5);
    expect(hsvToHex(hsv.h, hsv.s, hsv.v)).toBe(hex);
  });

  it("wraps a hue of 360 to red", () => {
    expect(hsvToHex(360, 100, 100)).toBe("#ff0000");
  });

  it.each([
    [[255, 0, 0], { h: 0, s: 100, l: 50 }],
    [[128, 128, 128], { h: 0, s: 0, l: 50 }],
    [[51, 102, 153], { h: 210, s: 50, l: 40 }],
    [[255, 255, 255], { h: 0, s: 0, l: 100 }],
  ])("HSL of %j is %j and back", ([r, g, b], hsl) => {
    expect(rgbToHsl(r, g, b)).toEqual(hsl);
    expect(hslToRgb(hsl.h, hsl.s, hsl.l)).toEqual({ r, g, b });
  });

  it("reads hex fields without validating and recognises colour texts", () => {
    expect(hexToRgb("#ab12cd")).toEqual({ r: 0xab, g: 0x12, b: 0xcd });
    expect(isHexColor("#AB12cd")).toBe(true);
    expect(isHexColor("#ab12c")).toBe(false);
    expect(isHexColor("ab12cd")).toBe(false);
  });
});

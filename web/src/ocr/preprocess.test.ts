import { binarizePixels, otsuThreshold, stretchContrast, toGreyscale } from "./preprocess";

/** RGBA pixels from [r, g, b, a] tuples. */
const pixels = (...px: number[][]) => new Uint8ClampedArray(px.flat());
const reds = (data: Uint8ClampedArray) => Array.from(data).filter((_, i) => i % 4 === 0);

describe("preprocessing for OCR", () => {
  it("stores every step as bytes: halves go to the even neighbour, the rest is clamped", () => {
    const grey = pixels([85, 85, 85, 255], [87, 87, 87, 255], [0, 0, 0, 255], [255, 255, 255, 255], [200, 10, 10, 255]);
    toGreyscale(grey);
    // 0.299 × 200 + 0.587 × 10 + 0.114 × 10 = 66.81
    expect(reds(grey)).toEqual([85, 87, 0, 255, 67]);
    expect(Array.from(grey.slice(16, 20))).toEqual([67, 67, 67, 255]);
    stretchContrast(grey);
    // 63.5 → 64 and 66.5 → 66 (even); −64 → 0; 318.5 → 255; 36.5 → 36
    expect(reds(grey)).toEqual([64, 66, 0, 255, 36]);
  });

  it.each([
    ["lighter than the mid value after contrast: all white", 150, 255],
    ["darker: all black", 100, 0],
  ])("a uniform image keeps the threshold 128 (%s)", (_, value, expected) => {
    const data = pixels(...Array.from({ length: 6 }, () => [value, value, value, 77]));
    expect(otsuThreshold(data, 6)).toBe(128);
    binarizePixels(data, 3, 2);
    expect(Array.from(data)).toEqual(Array.from({ length: 6 }, () => [expected, expected, expected, 77]).flat());
  });

  it("splits two halves at the darker one: the first best split wins, ties do not move it", () => {
    const half = (v: number) => Array.from({ length: 4 }, () => [v, v, v, 255]);
    const data = pixels(...half(50), ...half(200));
    binarizePixels(data, 4, 2);
    expect(reds(data)).toEqual([0, 0, 0, 0, 255, 255, 255, 255]);
    // After contrast the halves are 11 and 236; every t from 11 to 235 separates them equally.
    const contrasted = pixels(...half(11), ...half(236));
    expect(otsuThreshold(contrasted, 8)).toBe(11);
  });
});

import { describe, expect, it } from "vitest";
import { buildFilename, expandFilenameTemplate, sanitizeFilename } from "./filenameTemplate";

const NOW = new Date("2026-02-26T10:30:45.123Z");

describe("file names from templates", () => {
  it.each([
    ["{name}_{counter}", { counter: 7 }, "quorvane_0007.png"],
    ["{foo}", {}, "{foo}.png"],
    ["{date}-{time}", {}, "20260226-103045.png"],
    ["{timestamp}", {}, "20260226_103045.png"],
    ["{width}x{height}", { width: 1920, height: 1080 }, "1920x1080.png"],
    ["con", {}, "_con.png"],
    [" my shot ", {}, "_my_shot_.png"],
    ["///", {}, "quorvane_20260226_103045.png"],
    ["x".repeat(250), {}, `${"x".repeat(200)}.png`],
  ])("%s gives the expected name", (template, values, expected) => {
    expect(buildFilename("png", template, values, NOW)).toBe(expected);
  });

  it("random is six base-16 characters and unknown keys stay as written", () => {
    expect(expandFilenameTemplate("{random}", {}, NOW)).toMatch(/^[0-9a-f]{6}$/);
    expect(expandFilenameTemplate("{a b}{x_1}", {}, NOW)).toBe("{a b}{x_1}");
  });

  it("sanitising drops forbidden characters and leading dots", () => {
    expect(sanitizeFilename('..a/b\\c:d*e?f"g<h>i|j')).toBe("abcdefghij");
    expect(sanitizeFilename("LPT1")).toBe("_LPT1");
    expect(sanitizeFilename("com10")).toBe("com10");
  });
});

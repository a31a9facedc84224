import { describe, expect, it } from "vitest";
import { buildFilename, expandFilenameTemplate, sanitizeFilename } from "./filenames";

const when = new Date(Date.UTC(2026, 1, 26, 10, 30, 45));

describe("file names", () => {
  it.each([
    ["{name}_{counter}", { counter: 7 }, "quorvane_0007.png"],
    ["{name}_{timestamp}", {}, "quorvane_20260226_103045.png"],
    ["{date}-{time}_{width}x{height}", { width: 1920, height: 1080 }, "20260226-103045_1920x1080.png"],
    ["{foo}", {}, "{foo}.png"],
    ["con", {}, "_con.png"],
    ["LPT1", {}, "_LPT1.png"],
    ["  my shot  ", {}, "_my_shot_.png"],
    ["..hidden", {}, "hidden.png"],
    ['a/b\\c:d*e?f"g<h>i|j', {}, "abcdefghij.png"],
    ["///", {}, "quorvane_20260226_103045.png"],
    ["", {}, "quorvane_20260226_103045.png"],
  ])("template %j gives %s", (template, values, expected) => {
    expect(buildFilename("png", template, values, when)).toBe(expected);
  });

  it("keeps the format as written and cuts long names to 200 characters", () => {
    expect(buildFilename("jpeg", "x", {}, when)).toBe("x.jpeg");
    const long = buildFilename("webp", "a".repeat(250), {}, when);
    expect(long).toBe(`${"a".repeat(200)}.webp`);
  });

  it("fills every key and leaves unknown ones", () => {
    const out = expandFilenameTemplate("{datetime}|{random}|{counter}|{width}|{nope}", {}, when);
    const [datetime, random, counter, width, nope] = out.split("|");
    expect(datetime).toBe("20260226_103045");
    expect(random).toMatch(/^[0-9a-f]{1,6}$/);
    expect([counter, width, nope]).toEqual(["0000", "0", "{nope}"]);
    expect(sanitizeFilename("a\t\n b")).toBe("a_b");
  });
});

import { describe, expect, it } from "vitest";
import type { QuickMarkupSessionView } from "./documentOwner";
import { foreseenSessionView, sameSessionView } from "./sessionView";

// Long enough for the word-wise comparison, with a tail that is not a whole word.
const png = Uint8Array.from({ length: 4099 }, (_, i) => (i * 7) % 256);
const crop = { x: 10, y: 20, width: 300, height: 200 };
const foreseen = foreseenSessionView("s1", png, { width: 1920, height: 1080 }, crop, "region-overlay-1");

const changedAt = (i: number) => {
  const out = new Uint8Array(png);
  out[i] ^= 1;
  return out;
};
// A copy that does not start on a word boundary of its buffer.
const unaligned = () => {
  const buffer = new Uint8Array(png.length + 1);
  buffer.set(png, 1);
  return buffer.subarray(1);
};

describe("the foreseen quick-markup session view", () => {
  it.each<[string, Partial<QuickMarkupSessionView>, boolean]>([
    ["the same view", {}, true],
    ["its bytes as an ArrayBuffer", { png: png.slice().buffer }, true],
    ["its bytes as numbers", { png: Array.from(png) }, true],
    ["its bytes off a word boundary", { png: unaligned() }, true],
    ["a byte changed in a word", { png: changedAt(1000) }, false],
    ["a byte changed in the tail", { png: changedAt(4098) }, false],
    ["a byte more", { png: Uint8Array.from([...png, 0]) }, false],
    ["another session", { sessionId: "s2" }, false],
    ["another window", { activeWindowLabel: "region-overlay-0" }, false],
    ["other bounds", { sourceBounds: { width: 1920, height: 1200 } }, false],
    ["another crop", { crop: { ...crop, width: 301 } }, false],
    ["no crop", { crop: null }, false],
  ])("%s: kept %s", (_, answer, same) => {
    expect(sameSessionView(foreseen, { ...foreseen, ...answer })).toBe(same);
  });

  it("holds its own crop and bounds", () => {
    const bounds = { width: 1920, height: 1080 };
    const rect = { ...crop };
    const view = foreseenSessionView("s1", png, bounds, rect, "region-overlay-1");
    rect.x = 0;
    bounds.width = 1;
    expect(view.crop).toEqual(crop);
    expect(view.sourceBounds).toEqual({ width: 1920, height: 1080 });
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import { BEAUTIFY_PRESETS, buildPresets, findGradient, presetMatches, presetSwatchStyle } from "./beautifyPresets";
import { GRADIENTS } from "../background/gradients";
import { useBackgroundStore } from "../background/backgroundStore";

const preset = (id: string) => BEAUTIFY_PRESETS.find((p) => p.id === id)!;
const bg = () => useBackgroundStore.getState();

describe("findGradient", () => {
  const noDepths = GRADIENTS.filter((g) => g.id !== "ocean-depths");
  it.each([
    ["exact id", "ocean-depths", [], GRADIENTS, "ocean-depths"],
    ["contained in a name", "SUNSET", [], GRADIENTS, "desert-sunset"],
    ["first fallback", "ocean-depths", ["ocean", "tropical-waters"], noDepths, "dark-ocean"],
    ["nothing found", "zzz", ["yyy"], GRADIENTS, "aurora-flow"],
  ])("%s", (_n, id, fallbacks, catalogue, expected) => {
    expect(findGradient(id, fallbacks, catalogue).id).toBe(expected);
  });

  it("the Ocean preset takes the first gradient containing 'ocean' without ocean-depths", () => {
    const presets = buildPresets(GRADIENTS.filter((g) => g.id !== "ocean-depths"));
    expect(presets.find((p) => p.id === "ocean-gradient")!.gradient!.id).toBe("dark-ocean");
  });
});

describe("applying and matching", () => {
  beforeEach(() => bg().reset());

  it("Slate matches with an upper-case border colour and stops matching at padding 9", () => {
    bg().applyPreset(preset("slate"));
    bg().setBorderColor("#64748B");
    expect(presetMatches(preset("slate"), bg())).toBe(true);
    bg().setPaddingPercent(9);
    expect(presetMatches(preset("slate"), bg())).toBe(false);
  });

  it("a gradient preset turns auto-balance off, clears insets and becomes a recent gradient", () => {
    bg().setAutoBalance(true);
    bg().setPaddingInsets({ top: 0.1, right: 0, bottom: 0, left: 0 });
    bg().applyPreset(preset("chrome"));
    expect(bg()).toMatchObject({ type: "gradient", autoBalance: false, paddingInsets: null, borderWidth: 1, borderColor: "#ffffff", borderOpacity: 20 });
    expect(bg().gradient!.id).toBe("liquid-metal");
    expect(bg().recentGradients[0].id).toBe("liquid-metal");
  });

  it("No Frame is transparent with no padding or shadow; only one preset matches it", () => {
    bg().applyPreset(preset("no-frame"));
    expect(bg()).toMatchObject({ type: "transparent", paddingPercent: 0, shadowBlur: 0 });
    expect(BEAUTIFY_PRESETS.filter((p) => presetMatches(p, bg())).map((p) => p.id)).toEqual(["no-frame"]);
  });

  it("swatches use the CSS angle convention (canvas angle + 90)", () => {
    expect(presetSwatchStyle(preset("chrome")).background).toBe("linear-gradient(225deg, #374151, #6b7280, #d1d5db, #9ca3af)");
    expect(presetSwatchStyle(preset("slate")).background).toBe("#334155");
  });
});

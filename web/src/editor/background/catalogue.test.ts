import { describe, expect, it } from "vitest";
import { pageGradients, pageWallpapers, searchGradients, searchWallpapers } from "./catalogue";
import { GRADIENTS } from "./gradients";
import { WALLPAPERS, parseWallpaperUrl } from "./wallpapers";

describe("catalogues", () => {
  it("hold 65 gradients and 215 wallpapers in their categories", () => {
    expect(GRADIENTS).toHaveLength(65);
    expect(WALLPAPERS).toHaveLength(215);
    expect(pageWallpapers("space", 1).total).toBe(18);
    expect(pageGradients("neon", 1)).toMatchObject({ total: 9, hasMore: false });
    expect(pageGradients("all", 2)).toMatchObject({ total: 65, hasMore: true });
    expect(pageGradients("all", 2).items).toHaveLength(24);
  });

  it("never invents a photograph: unknown photos carry a gradient of their colours", () => {
    const unknown = WALLPAPERS.filter((w) => w.id !== "prof-1");
    expect(unknown.every((w) => parseWallpaperUrl(w.url).type === "gradient")).toBe(true);
    // no photo address is configured in tests: nothing would be requested
    expect(WALLPAPERS.every((w) => !/^https?:/.test(w.url) && !/^https?:/.test(w.thumbnailUrl))).toBe(true);
  });
});

describe("search", () => {
  it("'violet' finds every gradient of the purple family", () => {
    const words = ["purple", "violet", "lavender", "plum", "orchid", "amethyst"];
    const expected = GRADIENTS.filter((g) => words.some((w) => [g.name, g.categoryId, ...g.tags, g.mood].join(" ").toLowerCase().includes(w)));
    expect(searchGradients("violet", 99).items.map((g) => g.id)).toEqual(expected.map((g) => g.id));
    expect(expected.length).toBeGreaterThan(3);
  });

  it("'games' also finds what 'game' and its synonyms find", () => {
    const ids = searchWallpapers("games").map((w) => w.id);
    expect(ids).toEqual(expect.arrayContaining(searchWallpapers("", "gaming").map((w) => w.id)));
  });

  it("an empty query lists the category; a category limits the hits", () => {
    expect(searchWallpapers("  ", "dark")).toHaveLength(18);
    expect(searchWallpapers("neon", "anime").every((w) => w.categoryId === "anime")).toBe(true);
  });
});

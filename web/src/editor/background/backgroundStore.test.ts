import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useBackgroundStore } from "./backgroundStore";
import { closeImageDb, getAllImages, IMAGE_DB_NAME, openImageDb } from "./imageDb";
import { WALLPAPERS } from "./wallpapers";
import { fakeObjectUrls } from "../test/resetStores";

// jsdom never loads pictures; a thumbnail is then the image itself, as when a canvas is missing.
vi.mock("./imageFiles", async (actual) => ({ ...(await actual<typeof import("./imageFiles")>()), makeThumbnail: async (x: string) => x }));

const bg = () => useBackgroundStore.getState();

beforeEach(() => {
  closeImageDb();
  globalThis.indexedDB = new IDBFactory();
  fakeObjectUrls();
  bg().reset();
  useBackgroundStore.setState({ type: "gradient", wallpaper: null, imageLibrary: [], selectedImageId: null, recentWallpapers: [], keptBackground: null });
});

describe("setters and recents", () => {
  it("clamps padding to 50 and keeps blur amounts above the slider", () => {
    bg().setPaddingPercent(80);
    bg().setBlurAmount(300);
    expect([bg().paddingPercent, bg().blurAmount]).toEqual([50, 300]);
  });

  it("choosing the same wallpaper twice keeps one recent entry, first", () => {
    bg().setWallpaper(WALLPAPERS[3]);
    bg().setWallpaper(WALLPAPERS[5]);
    bg().setWallpaper(WALLPAPERS[3]);
    expect(bg().recentWallpapers.map((e) => e.id)).toEqual([WALLPAPERS[3].id, WALLPAPERS[5].id]);
    expect(JSON.parse(localStorage.getItem("wallpaper-recents")!)).toHaveLength(2);
  });

  it("remembers border colours newest first, case-insensitively unique, at most 8", () => {
    for (const c of ["#111111", "#222222", "#111111".toUpperCase()]) bg().setBorderColor(c, true);
    expect(bg().recentBorderColors).toEqual(["#111111", "#222222"]);
    for (let i = 0; i < 10; i++) bg().setBorderColor(`#00000${i}`, true);
    expect(bg().recentBorderColors).toHaveLength(8);
  });

  it("No background on and off gives back the gradient and its numbers", () => {
    bg().setNoBackground(true);
    expect(bg()).toMatchObject({ type: "transparent", paddingPercent: 0, shadowBlur: 0, cornerRadius: 0, borderWidth: 0, borderOpacity: 0 });
    bg().setNoBackground(false);
    expect(bg()).toMatchObject({ type: "gradient", paddingPercent: 5, shadowBlur: 50, cornerRadius: 12, borderWidth: 11, borderOpacity: 21 });
    expect(bg().gradient!.id).toBe("aurora-flow");
  });
});

describe("image library", () => {
  const dataUrl = (i: number) => `data:image/png;base64,${btoa(String.fromCharCode(0x89, 0x50, 0x4e, 0x47, i))}`;

  it("opens the database with its store and timestamp index", async () => {
    const db = await openImageDb();
    expect(db.name).toBe(IMAGE_DB_NAME);
    const tx = db.transaction("background-images");
    expect(tx.objectStore("background-images").keyPath).toBe("id");
    expect([...tx.objectStore("background-images").indexNames]).toEqual(["timestamp"]);
  });

  it("keeps the 12 newest: the 13th image deletes the oldest record and entry", async () => {
    const now = vi.spyOn(Date, "now");
    for (let i = 0; i < 13; i++) {
      now.mockReturnValue(1_700_000_000_000 + i);
      await bg().addToLibrary(dataUrl(i), `thumb${i}`);
    }
    now.mockRestore();
    const records = await getAllImages();
    expect(records).toHaveLength(12);
    expect(records.at(-1)!.thumbnail).toBe("thumb1");
    expect(bg().imageLibrary.map((e) => e.thumbnail)).toEqual(records.map((r) => r.thumbnail));
    expect(bg().imageLibrary[0].id).toMatch(/^img_1700000000012_[0-9a-z]{9}$/);
    expect(bg().selectedImageId).toBe(bg().imageLibrary[0].id);
  });

  it("a chosen SVG is stored with its own type", async () => {
    const svg = new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>');
    await bg().setCustomImage("blob:fake/svg", svg);
    const [record] = await getAllImages();
    expect(record.dataUrl.startsWith("data:image/svg+xml")).toBe(true);
    expect(bg().type).toBe("image");
  });

  it("a restart restores the selected library image, or falls back to the gradient when it is gone", async () => {
    await bg().addToLibrary(dataUrl(1), "t");
    const id = bg().selectedImageId!;
    useBackgroundStore.setState({ type: "image", customImageUrl: null, imageLibrary: [] });
    await bg().loadLibrary();
    expect(bg().customImageUrl).toMatch(/^blob:/);
    expect(bg().type).toBe("image");

    await bg().removeFromLibrary(id);
    useBackgroundStore.setState({ type: "image", selectedImageId: id, customImageUrl: null });
    await bg().loadLibrary();
    expect(bg()).toMatchObject({ type: "gradient", selectedImageId: null });
  });

  it("a failing database leaves the state as it was and logs", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    closeImageDb();
    globalThis.indexedDB = { open: () => { throw new Error("blocked"); } } as unknown as IDBFactory;
    await bg().addToLibrary(dataUrl(1), "t");
    expect(bg().imageLibrary).toEqual([]);
    expect(error).toHaveBeenCalledWith("Failed to add image to library:", expect.objectContaining({ message: "Failed to open IndexedDB" }));
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToastStore } from "../../ui";
import { useBackgroundStore } from "../background/backgroundStore";
import { GRADIENTS } from "../background/gradients";
import { useExportStore } from "../export/exportStore";
import { BEAUTIFY_PRESETS } from "../presets/beautifyPresets";
import { DEFAULT_WATERMARK, useWatermarkStore } from "../watermark/watermarkStore";
import { BUILT_IN_TEMPLATES } from "./builtInTemplates";
import { parseTemplateFile } from "./normalizeTemplate";
import { resetTemplateStoreForTests, useTemplateStore } from "./templateStore";
import { TEMPLATES_KEY } from "./templateStorage";
import { limitWatermarkImage } from "./watermarkImageLimit";

const store = () => useTemplateStore.getState();
const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.title, t.message]);
const file = (...templates: unknown[]) => ({ schemaVersion: 1, exportedAt: 5, templates });

beforeEach(() => {
  resetTemplateStoreForTests();
  useToastStore.setState({ toasts: [] });
});
afterEach(() => vi.restoreAllMocks());

describe("built-in templates", () => {
  it("are one per beautify preset with the default watermark and export", () => {
    expect(BUILT_IN_TEMPLATES).toHaveLength(20);
    expect(BUILT_IN_TEMPLATES.map((t) => t.id)).toEqual(BEAUTIFY_PRESETS.map((p) => `builtin-${p.id}`));
    const slate = store().getTemplateById("builtin-slate")!;
    expect(slate).toMatchObject({ name: "Slate", isBuiltIn: true, createdAt: 0, updatedAt: 0, export: { outputAspectRatio: "auto", pixelRatio: 1 } });
    expect(slate.background).toMatchObject({ type: "solid", solidColor: "#334155", gradient: null, borderWidth: 1, borderOpacity: 50 });
    expect(slate.background).not.toHaveProperty("autoBalance");
    expect(slate.watermark).toEqual(DEFAULT_WATERMARK);
    expect(store().getAllTemplates()[0].id).toBe("builtin-clean-white");
  });

  it("can be applied and duplicated but not renamed or deleted", () => {
    useExportStore.getState().setSelectedSocialPresetId("twitter-post");
    expect(store().applyTemplate("builtin-ocean-gradient")).toBe(true);
    expect(useBackgroundStore.getState()).toMatchObject({ type: "gradient", paddingPercent: 10, shadowBlur: 80, autoBalance: false, paddingInsets: null });
    expect(useExportStore.getState().selectedSocialPresetId).toBeNull();
    expect(store().applyTemplate("nope")).toBe(false);
    expect(store().renameTemplate("builtin-slate", "Mine")).toBe(false);
    expect(store().deleteTemplate("builtin-slate")).toBe(false);
    const first = store().duplicateTemplate("builtin-slate")!;
    const second = store().duplicateTemplate("builtin-slate")!;
    expect([first.id, second.id]).toEqual(["builtin-slate-copy", "builtin-slate-copy-1"]);
    expect([first.name, second.name, first.isBuiltIn]).toEqual(["Slate (Copy)", "Slate (Copy)", false]);
    expect(store().userTemplates.map((t) => t.id)).toEqual(["builtin-slate-copy-1", "builtin-slate-copy"]);
    expect(store().duplicateTemplate("nope")).toBeNull();
  });
});

describe("user templates", () => {
  it("save the current look, newest first, and persist only the user list", () => {
    useBackgroundStore.setState({ paddingPercent: 17, customImageBytes: new Uint8Array([1, 2, 3]) });
    useWatermarkStore.setState({ enabled: true, text: "me", mode: "tile", manualPosition: { x: 4, y: 5 } });
    useExportStore.setState({ outputAspectRatio: "16:9", pixelRatio: 2 });
    const a = store().saveCurrentAsTemplate("  Look A ");
    const b = store().saveCurrentAsTemplate("   ");
    expect([a.name, b.name]).toEqual(["Look A", "Untitled Template"]);
    expect(a.background).toMatchObject({ paddingPercent: 17, customImageBytes: [1, 2, 3] });
    expect(a.watermark).toMatchObject({ enabled: true, text: "me", manualPosition: null });
    expect(a.export).toEqual({ outputAspectRatio: "16:9", pixelRatio: 2 });
    expect(store().userTemplates.map((t) => t.id)).toEqual([b.id, a.id]);
    const stored = JSON.parse(localStorage.getItem(TEMPLATES_KEY)!);
    expect(stored.version).toBe(1);
    expect(Object.keys(stored.state)).toEqual(["userTemplates"]);
    expect(toasts()).toEqual([]);
  });

  it("rename trims and refuses blanks; delete removes", () => {
    const t = store().saveCurrentAsTemplate("x");
    expect(store().renameTemplate(t.id, "   ")).toBe(false);
    expect(store().renameTemplate(t.id, " New ")).toBe(true);
    expect(store().getTemplateById(t.id)!.name).toBe("New");
    expect(store().deleteTemplate(t.id)).toBe(true);
    expect(store().userTemplates).toEqual([]);
  });

  it("export leaves the built-in templates out", () => {
    store().saveCurrentAsTemplate("mine");
    const out = store().exportTemplates();
    expect(out.schemaVersion).toBe(1);
    expect(out.templates.map((t) => t.name)).toEqual(["mine"]);
  });
});

describe("import", () => {
  it.each([
    [[1, 2], "Invalid template file: root must be an object"],
    ["text", "Invalid template file: root must be an object"],
    [{ templates: {} }, "Invalid template file: templates must be an array"],
    [{ schemaVersion: 2, templates: [] }, "Template file requires newer version (v2). Please update the app."],
    [{ templates: [{}, 7] }, "Invalid template at index 1"],
  ])("refuses %j", (data, message) => {
    store().saveCurrentAsTemplate("kept");
    expect(() => store().importTemplates(data)).toThrow(message);
    expect(store().userTemplates).toHaveLength(1);
  });

  it("reads a text version as version 1 and keeps a finite export time", () => {
    expect(parseTemplateFile({ schemaVersion: "2", exportedAt: 9, templates: [] }, 100)).toMatchObject({ schemaVersion: 1, exportedAt: 9 });
    expect(parseTemplateFile({ exportedAt: "9", templates: [] }, 100).exportedAt).toBe(100);
  });

  it.each([
    ["background.paddingPercent", { background: { paddingPercent: 80 } }, (t: any) => t.background.paddingPercent, 50],
    ["export.pixelRatio", { export: { pixelRatio: 0 } }, (t: any) => t.export.pixelRatio, 1],
    ["watermark.rotation", { watermark: { rotation: "x" } }, (t: any) => t.watermark.rotation, -30],
    ["watermark.opacity", { watermark: { opacity: 4 } }, (t: any) => t.watermark.opacity, 1],
    ["watermark.tileSpacingX", { watermark: { tileSpacingX: 5 } }, (t: any) => t.watermark.tileSpacingX, 20],
    ["background.type", { background: { type: "video" } }, (t: any) => t.background.type, "gradient"],
    ["watermark.position", { watermark: { position: "middle" } }, (t: any) => t.watermark.position, "bottom-right"],
    ["customImageBytes", { background: { customImageBytes: [300, -4, 1.6, "a", Infinity] } }, (t: any) => t.background.customImageBytes, [255, 0, 2]],
    ["customImageUrl", { background: { customImageUrl: 5 } }, (t: any) => t.background.customImageUrl, null],
    ["manualPosition", { watermark: { manualPosition: { x: -3.2, y: 7.6 } } }, (t: any) => t.watermark.manualPosition, { x: 0, y: 8 }],
    ["manualPosition in tile mode", { watermark: { mode: "tile", manualPosition: { x: 3, y: 7 } } }, (t: any) => t.watermark.manualPosition, null],
    ["missing name", {}, (t: any) => t.name, "Imported Template 1"],
    ["wallpaper object", { background: { wallpaper: { url: 3 } } }, (t: any) => t.background.wallpaper,
      { id: "imported-wallpaper", name: "Imported Wallpaper", categoryId: "all", url: "", colors: ["#ffffff"], tags: [] }],
    ["wallpaper text", { background: { wallpaper: "x" } }, (t: any) => t.background.wallpaper, null],
    ["gradient not an object", { background: { gradient: 3 } }, (t: any) => t.background.gradient, GRADIENTS[0]],
    ["gradient null", { background: { gradient: null } }, (t: any) => t.background.gradient, null],
    ["gradient partial", { background: { gradient: { colors: ["#123456", 4], angle: 900, direction: "spiral", mood: "calm" } } },
      (t: any) => t.background.gradient, { ...GRADIENTS[0], colors: ["#123456"], angle: 360 }],
  ])("normalises %s", (_name, entry, read, expected) => {
    const [t] = parseTemplateFile(file(entry)).templates;
    expect(read(t)).toEqual(expected);
  });

  it("skips names in use by trimmed lower-case name, also within the file", () => {
    store().importTemplates(file({ name: "my look " }));
    expect(store().importTemplates(file({ name: "My Look" }))).toEqual({ imported: 0, skipped: 1 });
    expect(store().importTemplates(file({ name: "Slate" }, { name: "Other" }, { name: " other" }))).toEqual({ imported: 2, skipped: 1 });
    expect(store().userTemplates.map((t) => t.name)).toEqual(["Slate", "Other", "my look "]);
  });

  it("makes clashing ids unique and puts imports first in file order", () => {
    const abc = { id: "abc", name: "One" };
    expect(store().importTemplates(file(abc))).toEqual({ imported: 1, skipped: 0 });
    store().importTemplates(file({ ...abc, name: "Two" }, { ...abc, name: "Three" }));
    expect(store().userTemplates.map((t) => t.id)).toEqual(["abc-1", "abc-2", "abc"]);
    store().importTemplates(file({ id: "builtin-slate", name: "Four", isBuiltIn: true }));
    expect(store().userTemplates[0]).toMatchObject({ id: "builtin-slate-1", isBuiltIn: false });
  });
});

describe("watermark image limit", () => {
  it.each([
    [600_000, true],
    [700_000, false],
  ])("a data URL of %i Base64 characters is kept: %s", (length, kept) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const url = `data:image/png;base64,${"A".repeat(length)}`;
    expect(limitWatermarkImage(url)).toBe(kept ? url : null);
    const [t] = parseTemplateFile(file({ watermark: { imageDataUrl: url } })).templates;
    expect(t.watermark.imageDataUrl).toBe(kept ? url : null);
    expect(warn).toHaveBeenCalledTimes(kept ? 0 : 2);
    if (!kept) expect(warn).toHaveBeenCalledWith("[templates] Watermark imageDataUrl exceeds 500KB and was stripped from template.");
  });
});

describe("storage failures", () => {
  const quota = () => Object.assign(new Error("full"), { name: "QuotaExceededError" });
  it.each([
    ["a quota error", () => { throw quota(); }, /^Storage is full \([\d.]+ KB used\)\. Delete some templates and try again\.$/],
    ["code 22", () => { throw Object.assign(new Error("x"), { code: 22 }); }, /^Storage is full/],
    ["another error", () => { throw new Error("denied"); }, /^Failed to save templates to local storage \([\d.]+ KB used\)\.$/],
    ["a write that is lost", () => undefined, /^Failed to save templates to local storage/],
  ])("%s shows the storage toast and keeps the template", (_name, setItem, message) => {
    localStorage.setItem("other", "x".repeat(2048));
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(setItem as () => void);
    const t = store().saveCurrentAsTemplate("look");
    expect(store().userTemplates[0].id).toBe(t.id);
    const [[type, title, text]] = toasts();
    expect([type, title]).toEqual(["error", "Templates"]);
    expect(text).toMatch(message);
  });

  it("counts every key and value as used bytes", () => {
    localStorage.clear();
    localStorage.setItem("ab", "x".repeat(1022));
    expect(store().getStorageUsage()).toEqual({ usedBytes: 1024, usedKB: 1 });
  });

  it("stored entries that cannot be applied are left out on load", async () => {
    const good = store().saveCurrentAsTemplate("kept");
    const stored = JSON.parse(localStorage.getItem(TEMPLATES_KEY)!);
    stored.state.userTemplates.push({ id: "broken", name: "no look" }, 7);
    localStorage.setItem(TEMPLATES_KEY, JSON.stringify(stored));
    await useTemplateStore.persist.rehydrate();
    expect(store().userTemplates.map((t) => t.id)).toEqual([good.id]);
  });

  it("a stored value that is not JSON shows the toast on load", async () => {
    localStorage.setItem(TEMPLATES_KEY, "{nope");
    await useTemplateStore.persist.rehydrate();
    expect(toasts()[0]).toEqual(["error", "Templates", expect.stringMatching(/^Failed to save templates/)]);
  });
});

import type Konva from "konva";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installMockBridge, type MockBridge } from "../../test/mockBridge";
import { useSettingsStore } from "../../stores/settingsStore";
import { useToastStore } from "../../ui";
import { useBackgroundStore } from "../background/backgroundStore";
import { useAnnotationStore } from "../document/annotationStore";
import type { Annotation } from "../document/annotationTypes";
import { useImageStore } from "../image/imageStore";
import { resetEditorStores } from "../test/resetStores";
import { useExportStore, initialExportFields } from "./exportStore";
import { copyToClipboard, getEffectiveFormat, quickSave, saveAs } from "./exportFlows";
import { useRecordedGif } from "./recordedGif";
import { resetWebpSupport } from "./render";

// jsdom has no 2D canvas: the stage fake answers the render itself, with the options it was asked for.
vi.mock("./stageCanvas", () => ({ stageDataUrl: (stage: Konva.Stage, options: object) => stage.toDataURL(options as never) }));

/** The stage as the export sees it: it remembers its view and answers a fixed image per type. */
function fakeStage() {
  const rendered: Array<Record<string, unknown>> = [];
  let position = { x: 40, y: 30 };
  let scale = { x: 0.5, y: 0.5 };
  const stage = {
    position: (p?: { x: number; y: number }) => (p ? void (position = p) : position),
    scale: (s?: { x: number; y: number }) => (s ? void (scale = s) : scale),
    find: () => [],
    getLayers: () => [],
    draw: () => undefined,
    batchDraw: () => undefined,
    width: () => 800,
    height: () => 600,
    toDataURL: (options: Record<string, unknown>) => {
      rendered.push({ ...options, position, scale });
      return options.mimeType === "image/jpeg" ? "data:image/jpeg;base64,/9g=" : "data:image/png;base64,iVBO";
    },
  };
  return { stage: stage as unknown as Konva.Stage, rendered, view: () => ({ position, scale }) };
}

const annotation = (visible?: boolean) => ({ id: "a1", type: "arrow", x: 0, y: 0, visible }) as unknown as Annotation;
const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.title, t.message]);

let bridge: MockBridge;
let stage: ReturnType<typeof fakeStage>;

beforeEach(() => {
  resetEditorStores();
  bridge = installMockBridge();
  bridge.on("get_pictures_dir", () => "/home/u/Pictures/Quorvane");
  bridge.on("get_desktop_dir", () => "/home/u/Desktop");
  bridge.on("save_image_data", (a) => String(a.path));
  useExportStore.setState({ ...initialExportFields, filenameTemplate: "{name}_{counter}" });
  useBackgroundStore.setState({ type: "gradient" });
  useRecordedGif.setState({ dataUrl: null });
  useSettingsStore.setState({ saveLocation: "pictures", customSavePath: "", showNotifications: true });
  useToastStore.setState({ toasts: [] });
  stage = fakeStage();
  useImageStore.setState({ stageRef: stage.stage, originalWidth: 100, originalHeight: 50, imageUrl: "blob:x" });
  resetWebpSupport(true);
});

describe("effective format", () => {
  it("writes PNG for lossy formats on a transparent background, keeping the choice", async () => {
    useExportStore.setState({ format: "jpeg" });
    useBackgroundStore.setState({ type: "transparent" });
    expect(getEffectiveFormat("webp")).toBe("png");
    const saved = await quickSave();
    expect(saved).toMatch(/quorvane_0000\.png$/);
    expect(stage.rendered[0].mimeType).toBe("image/png");
    expect(useExportStore.getState().format).toBe("jpeg");
    expect(toasts()).toContainEqual(["info", "Export Format Changed", "Transparent background requires PNG. Exporting as PNG."]);
  });

  it("saves a recorded GIF unchanged only while no annotation is visible", async () => {
    useExportStore.setState({ format: "gif" });
    expect(await quickSave()).toBeNull();
    expect(toasts()).toContainEqual(["error", "Save Failed", "No image to export"]);

    useRecordedGif.setState({ dataUrl: "data:image/gif;base64,R0lG" });
    useAnnotationStore.setState({ annotations: [annotation(false)] });
    expect(await quickSave()).toMatch(/\.gif$/);
    expect(bridge.argsOf("save_image_data")).toEqual({ path: expect.stringMatching(/\.gif$/), imageData: "R0lG", noReplace: true });
    expect(stage.rendered).toHaveLength(0);

    useAnnotationStore.setState({ annotations: [annotation(undefined)] });
    expect(await quickSave()).toMatch(/\.png$/);
    expect(toasts()).toContainEqual(["info", "Export Format Changed", "GIF exported as PNG to preserve annotations"]);
  });
});

describe("quick save", () => {
  it("renders the whole export canvas at the origin and restores the view", async () => {
    useExportStore.setState({ pixelRatio: 2 });
    await quickSave();
    expect(stage.rendered[0]).toMatchObject({ pixelRatio: 2, x: 0, y: 0, position: { x: 0, y: 0 }, scale: { x: 1, y: 1 } });
    expect(stage.view()).toEqual({ position: { x: 40, y: 30 }, scale: { x: 0.5, y: 0.5 } });
    // The name carries the export size times the pixel ratio.
    useExportStore.setState({ filenameTemplate: "{width}x{height}" });
    expect(await quickSave()).toMatch(/\/(\d+)x(\d+)\.png$/);
  });

  it("raises the counter only after a write and never replaces a file", async () => {
    bridge.on("save_image_data", () => {
      throw "Failed to save file: Permission denied";
    });
    expect(await quickSave()).toBeNull();
    expect(useExportStore.getState().exportCounter).toBe(0);
    expect(toasts()).toContainEqual(["error", "Save Failed", "Failed to save file: Permission denied"]);

    bridge.on("save_image_data", (a) => String(a.path).replace(".png", "_2.png"));
    const saved = await quickSave();
    expect(bridge.argsOf("save_image_data")).toMatchObject({ imageData: "iVBO", noReplace: true });
    expect(saved).toBe("/home/u/Pictures/Quorvane/quorvane_0000_2.png");
    expect(useExportStore.getState().exportCounter).toBe(1);
    expect(useExportStore.getState().lastSavePath).toBe(saved);
    expect(toasts()).toContainEqual(["success", "Saved", "Image saved to quorvane_0000_2.png"]);
  });

  it("reports an oversized export and ignores a second request while one runs", async () => {
    let release: () => void = () => undefined;
    bridge.on("save_image_data", () => new Promise((_, reject) => (release = () => reject("File size (51 MB) exceeds maximum allowed (50 MB)"))));
    const first = quickSave();
    await Promise.resolve();
    expect(useExportStore.getState().exportOperation).toBe("quickSave");
    expect(await quickSave()).toBeNull();
    expect(await saveAs()).toBeNull();
    expect(await copyToClipboard()).toBe(false);
    await new Promise((r) => setTimeout(r, 0));
    release();
    expect(await first).toBeNull();
    expect(bridge.names().filter((n) => n === "save_image_data")).toHaveLength(1);
    expect(toasts()).toContainEqual(["error", "Save Failed", "Image is too large to export. Try reducing resolution."]);
    expect(useExportStore.getState().isExporting).toBe(false);
  });

  it.each([
    ["custom", "   ", "/home/u/Pictures/Quorvane/"],
    ["custom", " /data/shots/ ", "/data/shots/"],
    ["desktop", "", "/home/u/Desktop/"],
  ])("location %s with path %j saves below %s", async (saveLocation, customSavePath, folder) => {
    useSettingsStore.setState({ saveLocation: saveLocation as "custom", customSavePath });
    expect(await quickSave()).toBe(`${folder}quorvane_0000.png`);
  });

  it("has the core write WebP from the PNG when the web view cannot encode it, with the quality as a fraction", async () => {
    resetWebpSupport(false);
    useExportStore.setState({ format: "webp" });
    expect(await quickSave()).toMatch(/\.webp$/);
    expect(stage.rendered[0]).toMatchObject({ mimeType: "image/png" });
    expect(bridge.argsOf("save_image_data")).toMatchObject({ imageData: "iVBO", webp: true, quality: 0.9 });
    expect(bridge.names()).not.toContain("convert_to_webp");

    resetWebpSupport(true);
    bridge.calls.length = 0;
    await quickSave();
    expect(stage.rendered[1]).toMatchObject({ mimeType: "image/webp", quality: 0.9 });
    expect(bridge.argsOf("save_image_data")).not.toHaveProperty("webp");
  });

  it("refuses a data URL that is no padded Base64 before anything is written", async () => {
    stage.stage.toDataURL = () => "data:image/png;base64,iVB";
    expect(await quickSave()).toBeNull();
    expect(bridge.names()).not.toContain("save_image_data");
    expect(toasts()).toContainEqual(["error", "Save Failed", "Failed to process image data"]);
  });
});

describe("save as", () => {
  it("writes where the dialog says without raising the counter; a cancel does nothing", async () => {
    bridge.on("plugin:dialog|save", () => null);
    expect(await saveAs()).toBeNull();
    expect(bridge.names()).not.toContain("save_image_data");
    expect(useExportStore.getState().isExporting).toBe(false);

    useExportStore.setState({ format: "jpeg" });
    bridge.on("plugin:dialog|save", () => "/tmp/picked.jpg");
    expect(await saveAs()).toBe("/tmp/picked.jpg");
    const dialogs = bridge.calls.filter(([c]) => c === "plugin:dialog|save");
    expect(dialogs[dialogs.length - 1][1]).toEqual({
      defaultPath: "quorvane_0000.jpeg",
      filters: [{ name: "JPEG Image", extensions: ["jpg", "jpeg"] }],
    });
    expect(bridge.argsOf("save_image_data")).toEqual({ path: "/tmp/picked.jpg", imageData: "/9g=" });
    expect(useExportStore.getState().exportCounter).toBe(0);
    expect(toasts()).toContainEqual(["success", "Saved", "Image saved to picked.jpg"]);
  });
});

describe("copy", () => {
  it("hands the rendered PNG to the clipboard and reports a failure by its category", async () => {
    bridge.on("copy_image_to_clipboard", () => ({ operationId: "x" }));
    expect(await copyToClipboard()).toBe(true);
    expect(bridge.argsOf("copy_image_to_clipboard")).toMatchObject({ base64Data: "iVBO" });
    expect(stage.rendered[0]).toMatchObject({ mimeType: "image/png" });

    bridge.on("copy_image_to_clipboard", () => {
      throw { category: "helperTimedOut" };
    });
    expect(await copyToClipboard()).toBe(false);
    expect(toasts()).toContainEqual(["error", "Copy Failed", "Could not copy to clipboard"]);
  });
});

import { describe, expect, it, beforeEach } from "vitest";
import { useAnnotationStore } from "../document/annotationStore";
import { useCropStore } from "../crop/cropStore";
import { useImageStore } from "../image/imageStore";
import { resetEditorStores } from "../test/resetStores";
import { chooseCropRatio } from "./CropSection";
import { readCollapsedSections } from "./editPanelSections";
import { useTextSelectionStore } from "./neighbours";
import { fontOptionFor } from "./textOptions";
import { readTextPanelPosition } from "./TextSettingsPanel";
import { chooseRailEntry } from "./ToolRail";
import { settingsSections } from "./ToolSettingsBar";

describe("tool rail choices", () => {
  beforeEach(() => {
    resetEditorStores();
    useImageStore.setState({ imageUrl: "blob:x", originalWidth: 1000, originalHeight: 800 });
  });

  it("turns text selection and the eyedropper off, and cancels a crop for a drawing tool", () => {
    useTextSelectionStore.setState({ isTextSelectMode: true });
    useAnnotationStore.getState().activateEyedropper();
    useCropStore.getState().startCrop();
    chooseRailEntry("arrow");
    expect(useTextSelectionStore.getState().isTextSelectMode).toBe(false);
    expect(useAnnotationStore.getState().isEyedropperActive).toBe(false);
    expect(useCropStore.getState().isCropping).toBe(false);
    expect(useAnnotationStore.getState().currentTool).toBe("arrow");
  });

  it("toggles crop and the eyedropper as modes", () => {
    chooseRailEntry("arrow");
    chooseRailEntry("crop");
    expect(useCropStore.getState().isCropping).toBe(true);
    expect(useAnnotationStore.getState().currentTool).toBe("select");
    chooseRailEntry("eyedropper");
    expect(useCropStore.getState().isCropping).toBe(false);
    expect(useAnnotationStore.getState().isEyedropperActive).toBe(true);
    chooseRailEntry("eyedropper");
    expect(useAnnotationStore.getState().isEyedropperActive).toBe(false);
    chooseRailEntry("crop");
    chooseRailEntry("crop");
    expect(useCropStore.getState().isCropping).toBe(false);
  });

  it("does not crop without a screenshot", () => {
    useImageStore.setState({ imageUrl: null });
    chooseRailEntry("crop");
    expect(useCropStore.getState().isCropping).toBe(false);
  });

  it("reshapes the default crop of a 1000x800 screenshot to 16:9", () => {
    useCropStore.getState().startCrop();
    chooseCropRatio(16 / 9);
    expect(useCropStore.getState().cropRect).toEqual({ x: 100, y: 175, width: 800, height: 450 });
    expect(useCropStore.getState().aspectRatio).toBeCloseTo(16 / 9);
  });
});

describe("settings bar sections", () => {
  it.each([
    ["rectangle", null, { color: true, size: true, fill: true, lineStyle: true, status: true }],
    ["text", null, { size: false, font: true, status: false }],
    ["select", "text", { size: false, font: true }],
    ["highlighter", null, { color: false, size: false, highlighter: true }],
    ["spotlight", null, { color: false, size: false, status: true }],
    ["select", "arrow", { arrow: true, lineStyle: true, setDefault: true }],
    ["select", null, { setDefault: false, status: true }],
    ["number", null, { reset: true }],
    ["blur", null, { blur: true, status: false }],
    ["focusBlur", null, { focusBlur: true }],
  ] as const)("%s with %s selected", (tool, selected, want) => {
    expect(settingsSections(tool, selected)).toMatchObject(want);
  });
});

describe("stored panel values", () => {
  it.each([
    [null, { crop: false, background: false }],
    ['{"crop":true}', { crop: true, background: false }],
    ['{"crop":"yes","background":true}', { crop: false, background: true }],
    ["not json", { crop: false, background: false }],
    ["null", { crop: false, background: false }],
  ])("collapsed sections from %s", (raw, want) => {
    expect(readCollapsedSections(raw)).toEqual(want);
  });

  it("places the text panel at its stored place, centred without one, at (24, 24) when unreadable", () => {
    Object.assign(window, { innerWidth: 1280, innerHeight: 800 });
    expect(readTextPanelPosition('{"x":300,"y":40}')).toEqual({ x: 300, y: 40 });
    expect(readTextPanelPosition(null)).toEqual({ x: 500, y: 190 });
    expect(readTextPanelPosition('{"x":"a"}')).toEqual({ x: 24, y: 24 });
    expect(readTextPanelPosition("{")).toEqual({ x: 24, y: 24 });
  });

  it("finds the font entry by the first family of a font list", () => {
    expect(fontOptionFor('"Open Sans", sans-serif').id).toBe("open-sans");
    expect(fontOptionFor("Unknown").id).toBe("inter");
  });
});

import { describe, expect, it } from "vitest";
import { DEFAULT_TOOL_STYLE } from "../document/annotationTypes";
import { mergeAnnotationSettings, migrateAnnotationSettings } from "../document/annotationSettings";
import { mergeWatermarkSettings, migrateWatermarkSettings, DEFAULT_WATERMARK } from "../watermark/watermarkStore";
import { mergeExportSettings, migrateExportSettings, initialExportFields } from "../export/exportStore";
import { mergeBackgroundSettings, DEFAULT_APPEARANCE } from "../background/backgroundSettings";

const annotationDefaults = { ...DEFAULT_TOOL_STYLE, currentTool: "select", toolSettings: {} };
const loadAnnotations = (stored: object, version: number) =>
  mergeAnnotationSettings(migrateAnnotationSettings(stored, version), annotationDefaults);

describe("annotation settings of older versions", () => {
  it("version 1 drops the remembered tool styles", () => {
    expect(loadAnnotations({ toolSettings: { arrow: { strokeColor: "#00ff00" } } }, 1).toolSettings).toEqual({});
  });

  it("version 4 raises the old defaults and gains the later fields", () => {
    const stored = {
      strokeWidth: 2,
      highlighterWidth: 16,
      highlighterOpacity: 0.4,
      lineStyle: "dashed",
      toolSettings: { freehand: { strokeWidth: 3 }, callout: { fontSize: 16 }, highlighter: { highlighterWidth: 16, highlighterOpacity: 0.4 } },
    };
    const s = loadAnnotations(stored, 4);
    expect(s).toMatchObject({ strokeWidth: 3, highlighterWidth: 20, highlighterOpacity: 0.45, lineStyle: "solid", arrowCurved: false, fillOpacity: 1, textAlign: "left" });
    expect(s.toolSettings).toEqual({ freehand: { strokeWidth: 4 }, callout: { fontSize: 18 }, highlighter: { highlighterWidth: 20, highlighterOpacity: 0.45 } });
  });

  it("version 6 keeps its values (no raise) and version 9 merges tool styles key by key", () => {
    expect(loadAnnotations({ strokeWidth: 2, lineStyle: "dotted" }, 6)).toMatchObject({ strokeWidth: 2, lineStyle: "solid" });
    const current = { ...annotationDefaults, toolSettings: { text: { fontSize: 40 }, arrow: { strokeWidth: 9 } } };
    const merged = mergeAnnotationSettings(migrateAnnotationSettings({ lineStyle: "dotted", toolSettings: { arrow: { strokeWidth: 5 } } }, 9), current);
    expect(merged.lineStyle).toBe("dotted");
    expect(merged.toolSettings).toEqual({ text: { fontSize: 40 }, arrow: { strokeWidth: 5 } });
  });

  it("a value that is not a record gives the defaults", () => {
    expect(loadAnnotations("garbage" as unknown as object, 9)).toEqual(annotationDefaults);
  });
});

describe("watermark settings", () => {
  it("below version 3 the dragged position resets; a stored picture is never read", () => {
    const old = mergeWatermarkSettings(migrateWatermarkSettings({ manualPosition: { x: 5, y: 6 }, text: "hi" }, 2), DEFAULT_WATERMARK);
    expect(old).toMatchObject({ manualPosition: null, text: "hi" });
    const v3 = mergeWatermarkSettings(migrateWatermarkSettings({ manualPosition: { x: 5, y: 6 }, imageDataUrl: "data:x", type: "image" }, 3), DEFAULT_WATERMARK);
    expect(v3).toMatchObject({ manualPosition: { x: 5, y: 6 }, imageDataUrl: null, type: "image" });
  });
});

describe("export settings", () => {
  it("below version 1 the file-name template and counter are reset, other fields kept", () => {
    const s = mergeExportSettings(migrateExportSettings({ format: "jpeg", filenameTemplate: "x", exportCounter: 7 }, 0), initialExportFields);
    expect(s).toMatchObject({ format: "jpeg", filenameTemplate: "{name}_{timestamp}", exportCounter: 0 });
    expect(migrateExportSettings("text", 0)).toBe("text");
  });
});

describe("background settings repairs", () => {
  const base = { ...DEFAULT_APPEARANCE, recentBorderColors: [], activeTab: "gradient" as const };
  it.each([
    ["gradient without colours", { type: "gradient", gradient: { id: "x", colors: [] } }, { type: "gradient", gradient: DEFAULT_APPEARANCE.gradient }],
    ["solid without a colour", { type: "solid", solidColor: "" }, { type: "solid", solidColor: "#ffffff" }],
    ["wallpaper without one", { type: "wallpaper", wallpaper: null, gradient: null }, { type: "gradient", gradient: DEFAULT_APPEARANCE.gradient }],
    ["out-of-range padding", { paddingPercent: 80 }, { paddingPercent: 50 }],
  ])("%s", (_name, stored, expected) => {
    expect(mergeBackgroundSettings(stored, base)).toMatchObject(expected);
  });
});

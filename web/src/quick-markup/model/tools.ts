// The quick-markup tools, their starting settings and the preset each tool
// brings back whenever it is chosen.
import { QUICK_MARKUP_TOOLS } from "../../annotation-kit/model/tools";
import { DEFAULT_TOOL_STYLE, type ToolStyle } from "../../editor/document/annotationTypes";

export type QuickMarkupTool = (typeof QUICK_MARKUP_TOOLS)[number];
export type QuickMarkupToolSettings = ToolStyle & { numberCounter: number };

export const ANNOTATION_TYPES = new Set(["arrow", "rectangle", "freehand", "text", "blur"]);

export function isQuickMarkupTool(tool: string): tool is QuickMarkupTool {
  return (QUICK_MARKUP_TOOLS as readonly string[]).includes(tool);
}

export const notAvailable = (name: string) => new Error(`Tool ${name} is not available in Quick Markup`);

// The editor's defaults are the quick-markup ones too.
export const INITIAL_TOOL_SETTINGS: QuickMarkupToolSettings = { ...DEFAULT_TOOL_STYLE, numberCounter: 1 };

export const TOOL_PRESETS: Record<QuickMarkupTool, Partial<QuickMarkupToolSettings>> = {
  select: {},
  arrow: { strokeWidth: 3, strokeColor: "#ff0000", lineStyle: "solid", arrowCurved: false },
  rectangle: { strokeWidth: 3, strokeColor: "#ff0000", lineStyle: "solid", fillOpacity: 1 },
  freehand: { strokeWidth: 4, strokeColor: "#ff0000" },
  text: {
    fontSize: 30,
    fontFamily: "Inter",
    strokeColor: "#ff0000",
    textAlign: "left",
    textEffect: "stroke",
    textBgColor: "#000000",
    textBgOpacity: 0.85,
  },
  blur: { blurIntensity: 15, blurEffectType: "blur" },
};

/** The tool's name key in the toolbar namespace ("pen" for freehand). */
export const toolNameKey = (tool: string) => `markupTools.${tool === "freehand" ? "pen" : tool}`;

// The editor's tools in rail order and the sizes every tool shares.

export interface ToolEntry {
  id: string;
  /** Key in the toolbar catalogue's `tools` group. */
  labelKey: string;
  /** English label, used where the catalogue is not loaded. */
  label: string;
  key: string | null;
}

export type ToolRailItem = ToolEntry | "divider";

const tool = (id: string, label: string, key: string | null): ToolEntry => ({ id, labelKey: `tools.${id}`, label, key });

export const ANNOTATION_TOOLS: readonly ToolRailItem[] = [
  tool("select", "Select", "V"),
  tool("eyedropper", "Eyedropper", "I"),
  "divider",
  tool("rectangle", "Rectangle", "R"),
  tool("ellipse", "Ellipse", "E"),
  tool("line", "Line", "L"),
  tool("arrow", "Arrow", "A"),
  "divider",
  tool("text", "Text", "T"),
  tool("callout", "Callout", "K"),
  tool("number", "Number", "C"),
  "divider",
  tool("freehand", "Freehand", "F"),
  tool("highlighter", "Highlighter", "H"),
  "divider",
  tool("spotlight", "Spotlight", "S"),
  tool("blur", "Blur", "B"),
  tool("focusBlur", "Focus Blur", "D"),
  "divider",
  tool("crop", "Crop", null),
];

export const TOOL_ENTRIES: readonly ToolEntry[] = ANNOTATION_TOOLS.filter((t): t is ToolEntry => t !== "divider");

export function toolEntry(id: string): ToolEntry | undefined {
  return TOOL_ENTRIES.find((t) => t.id === id);
}

/** The tools the quick-markup window offers, in its order. */
export const QUICK_MARKUP_TOOLS = ["select", "arrow", "rectangle", "freehand", "text", "blur"] as const;
export type QuickMarkupTool = (typeof QUICK_MARKUP_TOOLS)[number];

export const ANNOTATION_CONSTANTS = {
  NUMBER: { RADIUS: 16, FONT_SIZE: 14 },
  ARROW: { POINTER_LENGTH: 10, POINTER_WIDTH: 10 },
  SPOTLIGHT: { DIMMED_COLOR: "rgba(0,0,0,0.5)" },
  TRANSFORMER: { MIN_SIZE: 10, MIN_SHAPE_SIZE: 5, MIN_SPOTLIGHT_SIZE: 20, MIN_FONT_SIZE: 8 },
  SHAPE: { MIN_DRAW_SIZE: 5 },
} as const;

export const CALLOUT_ANCHOR = { RADIUS: 12, FILL: "#F5A623", STROKE: "#D4850D" } as const;
export const CURVE_HANDLE_RADIUS = 6;
/** A fill that is invisible to the eye but still takes pointer hits. */
export const HIT_FILL = "rgba(255,255,255,0.01)";

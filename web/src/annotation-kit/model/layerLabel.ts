// Names and colours of the rows of the layers panel.
import type { Annotation } from "../../editor/document/annotationTypes";

export const LAYER_TYPE_LABELS: Record<string, string> = {
  arrow: "Arrow",
  rect: "Rectangle",
  rectangle: "Rectangle",
  ellipse: "Ellipse",
  text: "Text",
  freehand: "Freehand",
  line: "Line",
  number: "Number",
  blur: "Blur",
  focusBlur: "Focus Blur",
  highlighter: "Highlighter",
  callout: "Callout",
  image: "Image",
  spotlight: "Spotlight",
};

export const LAYER_COLORS: Record<string, string> = {
  arrow: "#f59e0b",
  rect: "#3b82f6",
  rectangle: "#3b82f6",
  ellipse: "#8b5cf6",
  text: "#ef4444",
  freehand: "#10b981",
  line: "#f59e0b",
  number: "#ec4899",
  blur: "#6b7280",
  focusBlur: "#6b7280",
  highlighter: "#eab308",
  callout: "#ef4444",
  image: "#06b6d4",
  spotlight: "#06b6d4",
};

export const layerColor = (type: string): string => LAYER_COLORS[type] ?? "#9ca3af";

/** `index` counts from the bottom of the list, starting at 0. */
export function layerLabel(a: Pick<Annotation, "type" | "text" | "number">, index: number): string {
  if ((a.type === "text" || a.type === "callout") && a.text) {
    const chars = [...a.text];
    return chars.length > 20 ? `${chars.slice(0, 20).join("")}...` : a.text;
  }
  if (a.type === "number") return `Number ${a.number ?? ""}`.trimEnd();
  return `${LAYER_TYPE_LABELS[a.type] ?? a.type} ${index + 1}`;
}

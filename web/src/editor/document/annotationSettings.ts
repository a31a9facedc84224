import { DEFAULT_TOOL_STYLE, TOOL_STYLE_KEYS, type ToolSettingsMap, type ToolStyle } from "./annotationTypes";
import { isRecord } from "../../lib/safeStorage";

export const ANNOTATION_SETTINGS_KEY = "quorvane-annotation-settings";
export const ANNOTATION_SETTINGS_VERSION = 9;

export interface PersistedAnnotationSettings extends ToolStyle {
  currentTool: string;
  toolSettings: ToolSettingsMap;
}

type Loose = Record<string, unknown>;

/** Fields introduced at a version, with the value an older record gets. */
const INTRODUCED: readonly [number, Partial<ToolStyle>][] = [
  [3, { focusBlurIntensity: 20 }],
  [4, { textBgColor: "#000000", textBgOpacity: 0.85 }],
  [7, { lineStyle: "solid" }],
  [8, { arrowCurved: false }],
  [9, { fillOpacity: 1, textAlign: "left" }],
];

function raiseOldDefaults(state: Loose): void {
  if (state.strokeWidth === 2) state.strokeWidth = 3;
  if (state.highlighterWidth === 16) state.highlighterWidth = 20;
  if (state.highlighterOpacity === 0.4) state.highlighterOpacity = 0.45;
  const tools = isRecord(state.toolSettings) ? { ...state.toolSettings } : {};
  const patch = (tool: string, key: string, from: number, to: number) => {
    const entry = tools[tool];
    if (isRecord(entry) && entry[key] === from) tools[tool] = { ...entry, [key]: to };
  };
  patch("freehand", "strokeWidth", 3, 4);
  patch("highlighter", "highlighterWidth", 16, 20);
  patch("highlighter", "highlighterOpacity", 0.4, 0.45);
  patch("callout", "fontSize", 16, 18);
  state.toolSettings = tools;
}

/** Brings a stored record of any older version up to the current one, step by step. */
export function migrateAnnotationSettings(stored: unknown, version: number): Loose {
  const state: Loose = isRecord(stored) ? { ...stored } : {};
  if (version < 2) state.toolSettings = {};
  for (const [since, fields] of INTRODUCED) {
    for (const [key, value] of Object.entries(fields)) {
      if (version < since || state[key] === undefined) state[key] = value;
    }
  }
  if (version < 5) raiseOldDefaults(state);
  return state;
}

function sameKind(a: unknown, b: unknown): boolean {
  return typeof a === typeof b;
}

/** Lays a stored record over the current state field by field; `toolSettings` merges key by key. */
export function mergeAnnotationSettings<T extends PersistedAnnotationSettings>(stored: unknown, current: T): T {
  if (!isRecord(stored)) return current;
  const next = { ...current } as T & Loose;
  for (const key of TOOL_STYLE_KEYS) {
    const value = stored[key];
    if (value !== undefined && sameKind(value, DEFAULT_TOOL_STYLE[key])) (next as Loose)[key] = value;
  }
  if (typeof stored.currentTool === "string") next.currentTool = stored.currentTool;
  if (isRecord(stored.toolSettings)) {
    const merged: ToolSettingsMap = { ...current.toolSettings };
    for (const [tool, entry] of Object.entries(stored.toolSettings)) {
      if (isRecord(entry)) merged[tool] = entry as Partial<ToolStyle>;
    }
    next.toolSettings = merged;
  }
  return next;
}

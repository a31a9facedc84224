import { isRecord } from "../../lib/safeStorage";
import type { Insets } from "../layout/canvasLayout";
import { DEFAULT_GRADIENT, type Gradient } from "./gradients";
import type { Wallpaper } from "./wallpapers";

export type BackgroundType = "gradient" | "solid" | "auto" | "wallpaper" | "image" | "transparent";
export type BackgroundTab = "wallpaper" | "gradient" | "color" | "image";

export interface BackgroundAppearance {
  type: BackgroundType;
  gradient: Gradient | null;
  solidColor: string;
  wallpaper: Wallpaper | null;
  selectedImageId: string | null;
  blurAmount: number;
  shadowBlur: number;
  cornerRadius: number;
  backgroundCornerRadius: number;
  paddingPercent: number;
  borderWidth: number;
  borderColor: string;
  borderOpacity: number;
  autoBalance: boolean;
}

export interface PersistedBackground extends BackgroundAppearance {
  recentBorderColors: string[];
  activeTab: BackgroundTab;
}

export const BACKGROUND_SETTINGS_KEY = "background-settings";

export const DEFAULT_APPEARANCE: BackgroundAppearance = {
  type: "gradient",
  gradient: DEFAULT_GRADIENT,
  solidColor: "#ffffff",
  wallpaper: null,
  selectedImageId: null,
  blurAmount: 0,
  shadowBlur: 50,
  cornerRadius: 12,
  backgroundCornerRadius: 0,
  paddingPercent: 5,
  borderWidth: 11,
  borderColor: "#ffffff",
  borderOpacity: 21,
  autoBalance: false,
};

export const RANGES = {
  blurAmount: [0, 500],
  shadowBlur: [0, 500],
  cornerRadius: [0, 100],
  backgroundCornerRadius: [0, 100],
  paddingPercent: [0, 50],
  borderWidth: [0, 50],
  borderOpacity: [0, 100],
} as const satisfies Partial<Record<keyof BackgroundAppearance, readonly [number, number]>>;

export const PERSISTED_BACKGROUND_KEYS = [
  ...(Object.keys(DEFAULT_APPEARANCE) as (keyof BackgroundAppearance)[]),
  "recentBorderColors",
  "activeTab",
] as const;

const TYPES: readonly BackgroundType[] = ["gradient", "solid", "auto", "wallpaper", "image", "transparent"];
const TABS: readonly BackgroundTab[] = ["wallpaper", "gradient", "color", "image"];

function validGradient(g: unknown): g is Gradient {
  return isRecord(g) && Array.isArray(g.colors) && g.colors.length > 0 && g.colors.every((c) => typeof c === "string");
}

/**
 * Lays a stored record over the current state, then repairs what a
 * background of its kind cannot do without. Values of the wrong type are ignored.
 */
export function mergeBackgroundSettings<T extends PersistedBackground>(stored: unknown, current: T): T {
  if (!isRecord(stored)) return current;
  const next: T = { ...current };
  const loose = next as Record<string, unknown>;
  for (const key of PERSISTED_BACKGROUND_KEYS) {
    const value = stored[key];
    if (value === undefined) continue;
    const expected = (current as Record<string, unknown>)[key];
    if (key === "type") {
      if (TYPES.includes(value as BackgroundType)) next.type = value as BackgroundType;
    } else if (key === "activeTab") {
      if (TABS.includes(value as BackgroundTab)) next.activeTab = value as BackgroundTab;
    } else if (key === "gradient" || key === "wallpaper") {
      loose[key] = isRecord(value) ? value : null;
    } else if (key === "selectedImageId") {
      loose[key] = typeof value === "string" ? value : null;
    } else if (key === "recentBorderColors") {
      if (Array.isArray(value)) next.recentBorderColors = value.filter((c): c is string => typeof c === "string").slice(0, 8);
    } else if (key in RANGES) {
      const [lo, hi] = RANGES[key as keyof typeof RANGES];
      if (typeof value === "number" && Number.isFinite(value)) loose[key] = Math.min(hi, Math.max(lo, value));
    } else if (typeof value === typeof expected) {
      loose[key] = value;
    }
  }
  if (next.type === "gradient" && !validGradient(next.gradient)) next.gradient = DEFAULT_GRADIENT;
  if (next.type === "solid" && !(typeof next.solidColor === "string" && next.solidColor.trim())) next.solidColor = "#ffffff";
  if (next.type === "wallpaper" && !isRecord(next.wallpaper)) {
    next.type = DEFAULT_APPEARANCE.type;
    next.gradient = DEFAULT_GRADIENT;
  }
  return next;
}

export type { Insets };

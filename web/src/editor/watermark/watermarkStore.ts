import { create } from "zustand";
import { persist } from "zustand/middleware";
import { isRecord, safeJsonStorage } from "../../lib/safeStorage";

export type WatermarkPosition = "top-left" | "top-right" | "bottom-left" | "bottom-right" | "center";

export interface WatermarkSettings {
  enabled: boolean;
  text: string;
  autoSize: boolean;
  fontSize: number;
  fontFamily: string;
  color: string;
  opacity: number;
  position: WatermarkPosition;
  margin: number;
  type: "text" | "image";
  imageDataUrl: string | null;
  imageScale: number;
  rotation: number;
  mode: "single" | "tile";
  tileSpacingX: number;
  tileSpacingY: number;
  manualPosition: { x: number; y: number } | null;
}

export interface WatermarkActions {
  setEnabled: (v: boolean) => void;
  setText: (v: string) => void;
  setAutoSize: (v: boolean) => void;
  setFontSize: (v: number) => void;
  setFontFamily: (v: string) => void;
  setColor: (v: string) => void;
  setOpacity: (v: number) => void;
  setPosition: (v: WatermarkPosition) => void;
  setMargin: (v: number) => void;
  setType: (v: WatermarkSettings["type"]) => void;
  setImageDataUrl: (v: string | null) => void;
  setImageScale: (v: number) => void;
  setRotation: (v: number) => void;
  setMode: (v: WatermarkSettings["mode"]) => void;
  setTileSpacingX: (v: number) => void;
  setTileSpacingY: (v: number) => void;
  setManualPosition: (p: { x: number; y: number } | null) => void;
  clearManualPosition: () => void;
  resizeTextWatermark: (size: number) => void;
  resizeImageWatermark: (scale: number) => void;
}

export type WatermarkState = WatermarkSettings & WatermarkActions;

export const WATERMARK_SETTINGS_KEY = "quorvane-watermark-settings";
export const WATERMARK_SETTINGS_VERSION = 3;

export const DEFAULT_WATERMARK: WatermarkSettings = {
  enabled: false,
  text: "",
  autoSize: true,
  fontSize: 24,
  fontFamily: "Arial, sans-serif",
  color: "#ffffff",
  opacity: 0.5,
  position: "bottom-right",
  margin: 20,
  type: "text",
  imageDataUrl: null,
  imageScale: 0.3,
  rotation: -30,
  mode: "single",
  tileSpacingX: 100,
  tileSpacingY: 80,
  manualPosition: null,
};

type Persisted = Omit<WatermarkSettings, "imageDataUrl">;
const PERSISTED = (Object.keys(DEFAULT_WATERMARK) as (keyof WatermarkSettings)[]).filter((k) => k !== "imageDataUrl");

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Number.isFinite(v) ? v : lo));

export function migrateWatermarkSettings(stored: unknown, version: number): unknown {
  const state = isRecord(stored) ? { ...stored } : {};
  if (version < 3) state.manualPosition = null;
  return state;
}

/** Stored fields of the right type over the current state; a picture is never read back. */
export function mergeWatermarkSettings<T extends WatermarkSettings>(stored: unknown, current: T): T {
  if (!isRecord(stored)) return current;
  const next = { ...current } as T & Record<string, unknown>;
  for (const key of PERSISTED) {
    const value = stored[key];
    if (value === undefined) continue;
    if (key === "manualPosition") {
      next.manualPosition = isRecord(value) && typeof value.x === "number" && typeof value.y === "number" ? { x: value.x, y: value.y } : null;
    } else if (typeof value === typeof DEFAULT_WATERMARK[key]) {
      (next as Record<string, unknown>)[key] = value;
    }
  }
  return next;
}

export const useWatermarkStore = create<WatermarkState>()(
  persist(
    (set) => ({
      ...DEFAULT_WATERMARK,
      setEnabled: (enabled) => set({ enabled }),
      setText: (text) => set({ text }),
      setAutoSize: (autoSize) => set({ autoSize }),
      setFontSize: (v) => set({ fontSize: clamp(v, 8, 150) }),
      setFontFamily: (fontFamily) => set({ fontFamily }),
      setColor: (color) => set({ color }),
      setOpacity: (v) => set({ opacity: clamp(v, 0, 1) }),
      setPosition: (position) => set({ position, manualPosition: null }),
      setMargin: (v) => set({ margin: clamp(v, 0, 100) }),
      setType: (type) => set({ type }),
      setImageDataUrl: (imageDataUrl) => set({ imageDataUrl }),
      setImageScale: (v) => set({ imageScale: clamp(v, 0.1, 2) }),
      setRotation: (v) => set({ rotation: clamp(v, -180, 180) }),
      setMode: (mode) => set(mode === "tile" ? { mode, manualPosition: null } : { mode }),
      setTileSpacingX: (v) => set({ tileSpacingX: clamp(v, 20, 300) }),
      setTileSpacingY: (v) => set({ tileSpacingY: clamp(v, 20, 300) }),
      setManualPosition: (p) => set({ manualPosition: p ? { x: Math.max(0, Math.round(p.x)), y: Math.max(0, Math.round(p.y)) } : null }),
      clearManualPosition: () => set({ manualPosition: null }),
      resizeTextWatermark: (size) => set({ autoSize: false, fontSize: clamp(Math.round(size), 8, 150) }),
      resizeImageWatermark: (scale) => set({ imageScale: clamp(scale, 0.1, 2) }),
    }),
    {
      name: WATERMARK_SETTINGS_KEY,
      version: WATERMARK_SETTINGS_VERSION,
      storage: safeJsonStorage<Persisted>(),
      partialize: (s): Persisted => Object.fromEntries(PERSISTED.map((k) => [k, s[k]])) as unknown as Persisted,
      migrate: (stored, version) => migrateWatermarkSettings(stored, version) as Persisted,
      merge: (stored, current) => mergeWatermarkSettings(stored, current),
    },
  ),
);

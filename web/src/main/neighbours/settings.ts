// The settings the main page reads, behind one module so that the settings
// store replaces this reader without touching the page. Until then the page
// reads the persisted "quorvane-settings" value over the defaults.
import { useSyncExternalStore } from "react";

export interface HotkeyMap {
  capture: string;
  captureRegion: string;
  captureWindow: string;
  captureOcr: string;
  captureQuick: string;
  captureBeautify: string;
  captureGif: string;
  captureScroll: string;
  captureTranslate: string;
  captureMarkup?: string;
  save: string;
  copy: string;
}

export interface MainPageSettings {
  closeToTray: boolean;
  theme: "dark" | "light" | "system";
  alwaysOnTop: boolean;
  startMinimized: boolean;
  language: string;
  printScreenEnabled: boolean;
  printScreenAction: string;
  hotkeys: HotkeyMap;
  captureDelay: number;
  fullscreenCaptureMode: string;
  autoCopyScreen: boolean;
  autoCopyRegion: boolean;
  autoCopyWindow: boolean;
  showNotifications: boolean;
  saveLocation: string;
  customSavePath: string | null;
  translationTargetLanguage: string;
}

export const SETTINGS_KEY = "quorvane-settings";

export const DEFAULT_HOTKEYS: HotkeyMap = {
  capture: "CommandOrControl+Option+1",
  captureRegion: "CommandOrControl+Option+2",
  captureWindow: "CommandOrControl+Option+3",
  captureOcr: "CommandOrControl+Option+4",
  captureQuick: "CommandOrControl+Option+5",
  captureBeautify: "CommandOrControl+Option+6",
  captureGif: "CommandOrControl+Shift+G",
  captureScroll: "CommandOrControl+Shift+S",
  captureTranslate: "CommandOrControl+Option+7",
  captureMarkup: "CommandOrControl+Option+9",
  save: "CommandOrControl+S",
  copy: "CommandOrControl+C",
};

const DEFAULTS: MainPageSettings = {
  closeToTray: true,
  theme: "dark",
  alwaysOnTop: false,
  startMinimized: false,
  language: "en",
  printScreenEnabled: false,
  printScreenAction: "capture",
  hotkeys: DEFAULT_HOTKEYS,
  captureDelay: 0,
  fullscreenCaptureMode: "ask",
  autoCopyScreen: false,
  autoCopyRegion: false,
  autoCopyWindow: false,
  showNotifications: true,
  saveLocation: "pictures",
  customSavePath: null,
  translationTargetLanguage: "en",
};

let cache: { raw: string | null; value: MainPageSettings } | null = null;
const listeners = new Set<() => void>();

function readRaw(): string | null {
  try {
    return localStorage.getItem(SETTINGS_KEY);
  } catch {
    return null;
  }
}

function parse(raw: string | null): MainPageSettings {
  if (!raw) return DEFAULTS;
  try {
    const state = (JSON.parse(raw) as { state?: Partial<MainPageSettings> } | null)?.state;
    if (!state || typeof state !== "object") return DEFAULTS;
    return { ...DEFAULTS, ...state, hotkeys: { ...DEFAULT_HOTKEYS, ...(state.hotkeys ?? {}) } };
  } catch {
    return DEFAULTS;
  }
}

/** The current settings, read at the moment of use. */
export function getSettings(): MainPageSettings {
  const raw = readRaw();
  if (!cache || cache.raw !== raw) cache = { raw, value: parse(raw) };
  return cache.value;
}

/** Writes fields over the stored settings and tells the page's subscribers. */
export function updateSettings(patch: Partial<MainPageSettings>): void {
  let stored: { state?: Record<string, unknown>; version?: number } = {};
  try {
    stored = JSON.parse(readRaw() ?? "{}") ?? {};
  } catch {
    stored = {};
  }
  const next = { ...stored, state: { ...(stored.state ?? {}), ...patch } };
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(next));
  } catch {
    // storage unavailable: the change lives only as long as nothing re-reads
  }
  listeners.forEach((l) => l());
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (e: StorageEvent) => {
    if (e.key === SETTINGS_KEY) listener();
  };
  window.addEventListener("storage", onStorage);
  return () => {
    listeners.delete(listener);
    window.removeEventListener("storage", onStorage);
  };
}

export function useSettings<T>(select: (s: MainPageSettings) => T): T {
  return useSyncExternalStore(subscribe, () => select(getSettings()));
}

// The settings record, its defaults and the language defaults they rest on.
import { type LanguageCode } from "../../i18n/languages";
import { detectUiLanguage } from "../../i18n/startLanguage";

export type { LanguageCode };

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
  captureMarkup: string;
  save: string;
  copy: string;
}

export type HotkeyKey = keyof HotkeyMap;

/** The accelerators registered with the core as global shortcuts, in registration order. */
export const CAPTURE_HOTKEY_KEYS = [
  "capture",
  "captureRegion",
  "captureWindow",
  "captureOcr",
  "captureQuick",
  "captureBeautify",
  "captureGif",
  "captureScroll",
  "captureTranslate",
  "captureMarkup",
] as const satisfies readonly HotkeyKey[];

export type CaptureHotkeyKey = (typeof CAPTURE_HOTKEY_KEYS)[number];

export function isCaptureHotkeyKey(key: string): key is CaptureHotkeyKey {
  return (CAPTURE_HOTKEY_KEYS as readonly string[]).includes(key);
}

export const DEFAULT_HOTKEYS: Readonly<HotkeyMap> = Object.freeze({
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
});

export type PrintScreenAction = "capture" | "captureRegion" | "captureWindow" | "captureBeautify";
export type CaptureDelay = 0 | 3 | 5 | 10;
export type FullscreenCaptureMode = "ask" | "cursor" | "primary" | "all";
export type RegionSelectionMode = "quick" | "adjust";
export type SaveLocation = "pictures" | "desktop" | "custom";
export type Theme = "light" | "dark" | "system";
export type TranslationProvider = "free" | "ai" | null;

export interface AiProviderSettings {
  preset: string;
  baseUrl: string;
  apiKey: string;
  model: string;
  customSystemPrompt: string;
}

export interface AppSettings {
  hotkeys: HotkeyMap;
  printScreenEnabled: boolean;
  printScreenAction: PrintScreenAction;
  startMinimized: boolean;
  closeToTray: boolean;
  showNotifications: boolean;
  closeAfterCopy: boolean;
  toastDuration: number;
  alwaysOnTop: boolean;
  autoCopyScreen: boolean;
  autoCopyRegion: boolean;
  autoCopyWindow: boolean;
  captureDelay: CaptureDelay;
  fullscreenCaptureMode: FullscreenCaptureMode;
  regionSelectionMode: RegionSelectionMode;
  saveLocation: SaveLocation;
  customSavePath: string | null;
  theme: Theme;
  language: LanguageCode;
  gifFps: number;
  gifMaxSeconds: number;
  translationTargetLanguage: string;
  translationProvider: TranslationProvider;
  aiProvider: AiProviderSettings;
}

/** The base URL of the hosted preset the AI settings start from. */
export const DEFAULT_AI_BASE_URL = "https://api.openai.com/v1";

export const DEFAULT_AI_PROVIDER: Readonly<AiProviderSettings> = Object.freeze({
  preset: "openai",
  baseUrl: DEFAULT_AI_BASE_URL,
  apiKey: "",
  model: "gpt-4o-mini",
  customSystemPrompt: "",
});

/** Translation target codes in the order the default is searched. */
const TRANSLATION_TARGET_CODES = [
  "en", "vi", "ja", "ko", "zh-Hans", "zh-Hant", "es", "fr", "de", "pt",
  "ru", "ar", "hi", "th", "id", "tr", "it", "nl", "pl", "uk",
] as const;

export function defaultTranslationTarget(uiLanguage: string): string {
  const base = uiLanguage.split("-")[0];
  return TRANSLATION_TARGET_CODES.find((code) => code === uiLanguage || code.startsWith(base)) ?? "en";
}

/** What the defaults depend on: the UI language and the translation target derived from it. */
export interface DefaultsContext {
  uiLanguage: LanguageCode;
  translationTarget: string;
}

export function defaultsContext(browserTag: string | null | undefined): DefaultsContext {
  const uiLanguage = detectUiLanguage(browserTag);
  return { uiLanguage, translationTarget: defaultTranslationTarget(uiLanguage) };
}

export function browserLanguageTag(): string | null {
  try {
    return typeof navigator === "undefined" ? null : navigator.language;
  } catch {
    return null;
  }
}

export function createDefaultSettings(ctx: DefaultsContext): AppSettings {
  return {
    hotkeys: { ...DEFAULT_HOTKEYS },
    printScreenEnabled: false,
    printScreenAction: "capture",
    startMinimized: false,
    closeToTray: true,
    showNotifications: true,
    closeAfterCopy: true,
    toastDuration: 5,
    alwaysOnTop: false,
    autoCopyScreen: false,
    autoCopyRegion: false,
    autoCopyWindow: false,
    captureDelay: 0,
    fullscreenCaptureMode: "ask",
    regionSelectionMode: "quick",
    saveLocation: "pictures",
    customSavePath: null,
    theme: "dark",
    language: ctx.uiLanguage,
    gifFps: 10,
    gifMaxSeconds: 10,
    translationTargetLanguage: ctx.translationTarget,
    translationProvider: "free",
    aiProvider: { ...DEFAULT_AI_PROVIDER },
  };
}

export function clampNumber(value: number, min: number, max: number, fallback: number): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, value));
}

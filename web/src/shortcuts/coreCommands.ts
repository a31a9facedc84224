// The commands through which the main page keeps the core's global shortcuts,
// tray labels and PrintScreen key in step with the settings.
import { invoke } from "../native";
import { CAPTURE_HOTKEY_KEYS, type CaptureHotkeyKey, type HotkeyMap } from "../stores/settings/defaults";

export type TrayShortcutMap = Partial<Record<string, string>>;

const TRAY_KEYS: Readonly<Record<CaptureHotkeyKey, string>> = {
  capture: "capture",
  captureRegion: "capture_region",
  captureWindow: "capture_window",
  captureOcr: "capture_ocr",
  captureQuick: "capture_quick",
  captureBeautify: "capture_beautify",
  captureGif: "capture_gif",
  captureScroll: "capture_scroll",
  captureTranslate: "capture_translate",
  captureMarkup: "capture_markup",
};

/** The tray's labels: snake_case action keys, absent values left out; save and copy are not tray items. */
export function toTrayShortcutMap(hotkeys: Partial<HotkeyMap>): TrayShortcutMap {
  const map: TrayShortcutMap = {};
  for (const key of CAPTURE_HOTKEY_KEYS) {
    const value = hotkeys[key];
    if (typeof value === "string") map[TRAY_KEYS[key]] = value;
  }
  return map;
}

/** Registers the capture shortcuts; answers one text per row the core could not register. */
export function updateShortcuts(hotkeys: Partial<HotkeyMap>): Promise<string[]> {
  return invoke<string[]>("update_shortcuts", { config: hotkeys });
}

export function updateTrayShortcuts(hotkeys: Partial<HotkeyMap>): Promise<void> {
  return invoke<void>("update_tray_shortcuts", { shortcuts: toTrayShortcutMap(hotkeys) });
}

export function setPrintScreenEnabled(enabled: boolean): Promise<void> {
  return invoke<void>("set_printscreen_enabled", { enabled });
}

export function setStartMinimized(value: boolean): Promise<void> {
  return invoke<void>("set_start_minimized", { value });
}

/** The label the core puts in front of a row's refusal ("{label} ({accelerator}): {error}"). */
export const SHORTCUT_ROW_LABELS: Readonly<Record<CaptureHotkeyKey, string>> = {
  capture: "Capture",
  captureRegion: "Capture Region",
  captureWindow: "Capture Window",
  captureOcr: "Capture OCR",
  captureQuick: "Quick Capture",
  captureBeautify: "Capture Beautify",
  captureGif: "GIF Recording",
  captureScroll: "Scrolling Screenshot",
  captureTranslate: "Capture Translate",
  captureMarkup: "Markup",
};

/** The core's refusals by row; entries of no row (the PrintScreen key) are left out. */
export function refusalsByRow(reply: readonly string[]): Partial<Record<CaptureHotkeyKey, string>> {
  const out: Partial<Record<CaptureHotkeyKey, string>> = {};
  for (const entry of reply) {
    // "Capture" is the start of other labels too: match the label with its bracket.
    const key = CAPTURE_HOTKEY_KEYS.find((k) => entry.startsWith(`${SHORTCUT_ROW_LABELS[k]} (`));
    if (key && out[key] === undefined) out[key] = entry;
  }
  return out;
}

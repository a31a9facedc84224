// Shortcut push and display, behind one module until the shortcut settings
// module provides them.
import { useEffect } from "react";
import { invoke } from "../../native";
import { getSettings, useSettings, type HotkeyMap } from "./settings";

const CAPTURE_KEYS = [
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
] as const;

const TRAY_KEYS: Record<(typeof CAPTURE_KEYS)[number], string> = {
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

function trayShortcutMap(hotkeys: HotkeyMap): Record<string, string> {
  const map: Record<string, string> = {};
  for (const key of CAPTURE_KEYS) {
    const value = hotkeys[key];
    if (typeof value === "string") map[TRAY_KEYS[key]] = value;
  }
  return map;
}

let lastSignature = "";
let running = false;

async function syncShortcuts(signature: string): Promise<void> {
  if (signature === lastSignature || running) return;
  running = true;
  try {
    const { hotkeys } = getSettings();
    await invoke("update_shortcuts", { config: hotkeys });
    await invoke("update_tray_shortcuts", { shortcuts: trayShortcutMap(hotkeys) });
    try {
      await invoke("set_printscreen_enabled", { enabled: getSettings().printScreenEnabled });
    } catch (e) {
      console.error("Failed to sync PrintScreen state:", e);
    }
    lastSignature = signature;
  } catch (e) {
    console.error("Failed to sync shortcuts:", e);
  } finally {
    running = false;
  }
}

export function useShortcutSync(enabled: boolean): void {
  const signature = useSettings((s) => CAPTURE_KEYS.map((k) => s.hotkeys[k] ?? "").join("|"));
  useEffect(() => {
    if (enabled) void syncShortcuts(signature);
  }, [enabled, signature]);
}

const WORDS: Record<string, string> = {
  commandorcontrol: "Ctrl",
  cmdorctrl: "Ctrl",
  command: "Cmd",
  cmd: "Cmd",
  meta: "Cmd",
  super: "Win",
  control: "Ctrl",
  ctrl: "Ctrl",
  option: "Alt",
  alt: "Alt",
  shift: "Shift",
};

/** Display text of an accelerator ("CommandOrControl+Option+1" shows as Ctrl+Alt+1). */
export function formatHotkey(accelerator: string | undefined, separator = "+"): string {
  if (!accelerator) return "";
  const parts = accelerator.split("+").map((p) => p.trim());
  const words = parts.map((p) => WORDS[p.toLowerCase()] ?? p);
  words[words.length - 1] = words[words.length - 1].toUpperCase();
  return words.join(separator);
}

// Keeps the core's global shortcuts, tray labels and PrintScreen key in step
// with the settings store on the main page: once the store has loaded and
// whenever one of the ten capture accelerators changes.
import { useEffect } from "react";
import { errorText, hasBridge, invoke } from "../native";
import { CAPTURE_HOTKEY_KEYS, type HotkeyMap } from "../stores/settings/defaults";
import { useSettingsStore, type SettingsState } from "../stores/settingsStore";
import * as commands from "./coreCommands";

export interface ShortcutSyncDeps {
  getState: () => Pick<SettingsState, "hotkeys" | "printScreenEnabled" | "setShortcutRefusals">;
  updateShortcuts: (hotkeys: HotkeyMap) => Promise<string[]>;
  updateTrayShortcuts: (hotkeys: HotkeyMap) => Promise<void>;
  setPrintScreenEnabled: (enabled: boolean) => Promise<void>;
}

const nativeDeps: ShortcutSyncDeps = {
  getState: () => useSettingsStore.getState(),
  updateShortcuts: commands.updateShortcuts,
  updateTrayShortcuts: commands.updateTrayShortcuts,
  setPrintScreenEnabled: commands.setPrintScreenEnabled,
};

let lastShortcutSignature = "";
let shortcutSyncRunning = false;
let shortcutSyncErrors: string[] = [];

/** The ten capture accelerators in registration order, joined by "|"; unset ones count as empty. */
export function shortcutSignature(hotkeys: Partial<HotkeyMap>): string {
  return CAPTURE_HOTKEY_KEYS.map((key) => hotkeys[key] ?? "").join("|");
}

/** The core's refusals from the last sync, or the sync's own failure. */
export function getShortcutSyncErrors(): readonly string[] {
  return shortcutSyncErrors;
}

export function resetShortcutSyncForTests(): void {
  lastShortcutSignature = "";
  shortcutSyncRunning = false;
  shortcutSyncErrors = [];
}

/**
 * One sync: shortcuts, then tray labels, then the PrintScreen flag, each
 * awaited. A change that arrives while one runs is not queued: the store's own
 * action has already pushed it.
 */
export async function syncShortcuts(deps: ShortcutSyncDeps = nativeDeps): Promise<void> {
  const { hotkeys } = deps.getState();
  const signature = shortcutSignature(hotkeys);
  if (signature === lastShortcutSignature || shortcutSyncRunning) return;
  shortcutSyncRunning = true;
  try {
    const reply = await deps.updateShortcuts(hotkeys);
    await deps.updateTrayShortcuts(hotkeys);
    try {
      await deps.setPrintScreenEnabled(deps.getState().printScreenEnabled);
    } catch (e) {
      console.error("Failed to sync PrintScreen state:", e);
    }
    lastShortcutSignature = signature;
    shortcutSyncErrors = reply;
    deps.getState().setShortcutRefusals(reply);
  } catch (e) {
    console.error("Failed to sync shortcuts:", e);
    shortcutSyncErrors = [errorText(e)];
  } finally {
    shortcutSyncRunning = false;
  }
}

/** Mounted once by the main page's root component; does nothing outside the application. */
export function useShortcutSync(): void {
  const signature = useSettingsStore((s) => shortcutSignature(s.hotkeys));
  useEffect(() => {
    if (!hasBridge()) return;
    void syncShortcuts();
  }, [signature]);
}

/** The capture action a PrintScreen press starts for the stored setting. */
export function printScreenCaptureAction(setting: unknown): "screen" | "region" | "window" | "beautify" {
  switch (setting) {
    case "captureRegion":
      return "region";
    case "captureWindow":
      return "window";
    case "captureBeautify":
      return "beautify";
    default:
      return "screen";
  }
}

/**
 * The main page's start-up pushes besides the shortcuts: close-to-tray, the
 * start-minimized file and the tray language. The promise settles once the
 * start-minimized file is written, so the page can report itself ready after
 * it and the core reads the current flag. Failures are logged only.
 */
export async function pushStartupSettings(
  state: Pick<SettingsState, "closeToTray" | "startMinimized" | "language"> = useSettingsStore.getState(),
): Promise<void> {
  if (!hasBridge()) return;
  invoke("set_close_to_tray", { value: state.closeToTray }).catch((e) =>
    console.error("Failed to sync close to tray:", e),
  );
  invoke("update_tray_language", { language: state.language }).catch((e) =>
    console.error("Failed to sync tray language on startup:", e),
  );
  try {
    await commands.setStartMinimized(state.startMinimized);
  } catch (e) {
    console.error("Failed to sync start minimized:", e);
  }
}

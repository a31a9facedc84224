// The shortcut rows of the settings dialog: their labels, the state each is
// shown in, and conflicts, judged by what the core would register.
import {
  CAPTURE_HOTKEY_KEYS,
  isCaptureHotkeyKey,
  sameShortcut,
  type CaptureHotkeyKey,
  type HotkeyKey,
  type HotkeyMap,
} from "../stores/settingsStore";

export type RowState = "recording" | "disabled" | "unavailable" | "conflicting" | "normal";

/** The catalogue key of a row's label. */
export function hotkeyLabelKey(key: HotkeyKey): string {
  return key === "captureGif" ? "toolbar:recordGif" : `modals:settings.hotkeys.labels.${key}`;
}

export function isGlobalRow(key: HotkeyKey): key is CaptureHotkeyKey {
  return isCaptureHotkeyKey(key);
}

/** The other rows whose accelerator means the same shortcut, in the map's order. */
export function conflictsOf(key: HotkeyKey, text: string, hotkeys: HotkeyMap): HotkeyKey[] {
  if (text === "") return [];
  return (Object.keys(hotkeys) as HotkeyKey[]).filter(
    (other) => other !== key && hotkeys[other] !== "" && sameShortcut(hotkeys[other], text),
  );
}

export interface RowContext {
  hotkeys: HotkeyMap;
  recording: HotkeyKey | null;
  refusals: Partial<Record<CaptureHotkeyKey, string>>;
  markupSupported: boolean;
}

export function shortcutRowState(key: HotkeyKey, ctx: RowContext): { state: RowState; conflicts: HotkeyKey[] } {
  const conflicts = conflictsOf(key, ctx.hotkeys[key], ctx.hotkeys);
  if (ctx.recording === key) return { state: "recording", conflicts };
  if (key === "captureMarkup" && !ctx.markupSupported) return { state: "disabled", conflicts };
  if (isGlobalRow(key) && ctx.refusals[key] !== undefined) return { state: "unavailable", conflicts };
  if (conflicts.length > 0) return { state: "conflicting", conflicts };
  return { state: "normal", conflicts };
}

/** The signature of the ten global accelerators: a change re-registers them. */
export function globalSignature(hotkeys: HotkeyMap): string {
  return CAPTURE_HOTKEY_KEYS.map((k) => hotkeys[k] ?? "").join("|");
}

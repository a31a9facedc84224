export { formatHotkey, getOS, keyCodeToHotkeyKey, keyEventToHotkey, type FormatHotkeyOptions, type OSKind } from "./hotkeys";
export {
  refusalsByRow,
  setPrintScreenEnabled,
  setStartMinimized,
  SHORTCUT_ROW_LABELS,
  toTrayShortcutMap,
  updateShortcuts,
  updateTrayShortcuts,
  type TrayShortcutMap,
} from "./coreCommands";
export {
  getShortcutSyncErrors,
  printScreenCaptureAction,
  pushStartupSettings,
  shortcutSignature,
  syncShortcuts,
  useShortcutSync,
} from "./shortcutSync";

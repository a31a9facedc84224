import type { CaptureAction } from "../../capture";

/** Native events that start a capture, with their action; the event name is also the source in failure logs. */
export const CAPTURE_EVENTS: ReadonlyArray<[string, CaptureAction]> = [
  ["hotkey-capture", "screen"],
  ["tray-capture-screen", "screen"],
  ["hotkey-capture-region", "region"],
  ["tray-capture-region", "region"],
  ["hotkey-capture-window", "window"],
  ["tray-capture-window", "window"],
  ["hotkey-capture-ocr", "ocr"],
  ["tray-capture-ocr", "ocr"],
  ["hotkey-capture-translate", "translate"],
  ["tray-capture-translate", "translate"],
  ["hotkey-capture-quick", "quick"],
  ["tray-capture-quick", "quick"],
  ["hotkey-capture-beautify", "beautify"],
  ["tray-capture-beautify", "beautify"],
  ["hotkey-capture-gif", "gif"],
  ["tray-capture-gif", "gif"],
  ["hotkey-capture-scroll", "scroll"],
  ["tray-capture-scroll", "scroll"],
  ["hotkey-capture-markup", "markup"],
  ["tray-capture-markup", "markup"],
];

/** A plain key press meant for the page, not for a text field or a text annotation. */
export function isPageKey(e: KeyboardEvent, editingText: boolean): boolean {
  if (e.repeat || e.ctrlKey || e.altKey || e.metaKey || editingText) return false;
  const el = e.target as HTMLElement | null;
  if (el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.isContentEditable)) return false;
  return true;
}

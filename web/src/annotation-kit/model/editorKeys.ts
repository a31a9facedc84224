// The editor's key table as one decision: a key press and the editor's state
// in, the action to take out. The window hook only wires it up and runs it.
import { matchesHotkey, type KeyLike } from "./matchesHotkey";

export interface EditorKeyState {
  editingText: boolean;
  tool: string;
  eyedropper: boolean;
  hotkeys: { save?: string; copy?: string };
  textSelection: boolean;
  hasSelectedText: boolean;
  selectedId: string | null;
  annotationClipboard: boolean;
  hasImage: boolean;
  cropping: boolean;
  hasCropRect: boolean;
  minimal: boolean;
}

export interface EditorKeyEvent extends KeyLike {
  repeat: boolean;
  /** The press went to a text input or text area: the key is the typist's. */
  inTextField?: boolean;
}

export type EditorKeyAction =
  | { kind: "spaceHold" }
  | { kind: "quickSave"; closeAfter: boolean }
  | { kind: "copySelectedText" }
  | { kind: "copyAnnotation"; alsoImage: boolean; closeAfter: boolean }
  | { kind: "cutAnnotation" }
  | { kind: "pasteAnnotations" }
  | { kind: "copyImage"; closeAfter: boolean }
  | { kind: "bringToFront" }
  | { kind: "sendToBack" }
  | { kind: "undo" }
  | { kind: "redo" }
  | { kind: "duplicate" }
  | { kind: "applyCrop" }
  | { kind: "deleteSelected" }
  | { kind: "leaveMinimal" }
  | { kind: "eyedropperOff" }
  | { kind: "cancelCrop" }
  | { kind: "textSelectionOff" }
  | { kind: "clearSelection" }
  | { kind: "chooseTool"; tool: string }
  | { kind: "toggleTextSelection" }
  | { kind: "toggleEyedropper" }
  | { kind: "togglePanel"; panel: "edit" | "export" | "layers" }
  | { kind: "toggleMinimal" }
  | { kind: "moveSelectionUp" }
  | { kind: "toggleRail" }
  | { kind: "openShortcuts" };

export const TOOL_KEYS: Record<string, string> = {
  v: "select",
  r: "rectangle",
  e: "ellipse",
  l: "line",
  a: "arrow",
  t: "text",
  f: "freehand",
  h: "highlighter",
  s: "spotlight",
  c: "number",
  k: "callout",
  b: "blur",
  d: "focusBlur",
};

const PANEL_KEYS = { o: "edit", x: "export", g: "layers" } as const;

/**
 * The first row of the table that applies, or null when the key is not the
 * editor's. `closeAfterCopy` decides whether copies and saves close the window.
 */
export function decideEditorKey(e: EditorKeyEvent, s: EditorKeyState, closeAfterCopy: boolean): EditorKeyAction | null {
  if (e.inTextField) return null;
  const mod = e.ctrlKey || e.metaKey;
  const plainMod = mod && !e.shiftKey && !e.altKey;
  const key = e.key.toLowerCase();
  const code = e.code.toLowerCase();
  const is = (letter: string) => key === letter || code === `key${letter}`;

  if ((e.key === " " || code === "space") && !e.repeat && !s.editingText && s.tool !== "select" && !s.eyedropper) return { kind: "spaceHold" };
  if (matchesHotkey(e, s.hotkeys.save)) return { kind: "quickSave", closeAfter: closeAfterCopy && !e.altKey };
  if (mod && is("c") && s.textSelection && s.hasSelectedText) return { kind: "copySelectedText" };
  if (plainMod && is("c") && s.selectedId && !s.editingText) {
    const alsoImage = matchesHotkey(e, s.hotkeys.copy);
    return { kind: "copyAnnotation", alsoImage, closeAfter: alsoImage && closeAfterCopy };
  }
  if (plainMod && is("x") && s.selectedId && !s.editingText) return { kind: "cutAnnotation" };
  if (plainMod && is("v") && s.annotationClipboard && !s.editingText) return { kind: "pasteAnnotations" };
  if (matchesHotkey(e, s.hotkeys.copy)) return { kind: "copyImage", closeAfter: closeAfterCopy && !e.altKey };
  if (mod && (e.key === "]" || e.key === "[") && s.selectedId && s.hasImage && !s.textSelection)
    return { kind: e.key === "]" ? "bringToFront" : "sendToBack" };
  if (mod && is("z")) return { kind: e.shiftKey ? "redo" : "undo" };
  if (mod && is("y")) return { kind: "redo" };
  if (mod && is("d") && s.selectedId) return { kind: "duplicate" };
  if (e.key === "Enter" && s.cropping && s.hasCropRect) return { kind: "applyCrop" };
  if ((e.key === "Delete" || e.key === "Backspace") && s.selectedId) return { kind: "deleteSelected" };
  if (e.key === "Escape") {
    if (s.minimal) return { kind: "leaveMinimal" };
    if (s.eyedropper) return { kind: "eyedropperOff" };
    if (s.cropping) return { kind: "cancelCrop" };
    if (s.textSelection) return { kind: "textSelectionOff" };
    return { kind: "clearSelection" };
  }
  if (mod) return null;
  const letter = /^[a-z]$/.test(key) ? key : /^key[a-z]$/.test(code) ? code.slice(3) : "";
  if (letter === "t" && e.shiftKey) return { kind: "toggleTextSelection" };
  if (letter && TOOL_KEYS[letter] && !s.textSelection && s.hasImage) return { kind: "chooseTool", tool: TOOL_KEYS[letter] };
  if (letter === "i" && !s.textSelection && s.hasImage) return { kind: "toggleEyedropper" };
  if (letter in PANEL_KEYS && !e.shiftKey && !s.textSelection && s.hasImage)
    return { kind: "togglePanel", panel: PANEL_KEYS[letter as keyof typeof PANEL_KEYS] };
  if (letter === "m" && !s.textSelection) return { kind: "toggleMinimal" };
  if (e.key === "]" && !s.textSelection && s.hasImage && s.selectedId) return { kind: "moveSelectionUp" };
  if (e.key === "[" && !s.textSelection && s.hasImage) return { kind: "toggleRail" };
  if (e.key === "?") return { kind: "openShortcuts" };
  return null;
}

import { describe, expect, it } from "vitest";
import { decideEditorKey, type EditorKeyEvent, type EditorKeyState } from "./editorKeys";

const state: EditorKeyState = {
  editingText: false,
  tool: "arrow",
  eyedropper: false,
  hotkeys: { save: "CommandOrControl+S", copy: "CommandOrControl+Shift+C" },
  textSelection: false,
  hasSelectedText: false,
  selectedId: null,
  annotationClipboard: false,
  hasImage: true,
  cropping: false,
  hasCropRect: false,
  minimal: false,
};

const ev = (key: string, mods: Partial<EditorKeyEvent> = {}): EditorKeyEvent => ({
  key,
  code: /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : key === " " ? "Space" : "",
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  repeat: false,
  ...mods,
});

describe("editor key table", () => {
  it.each([
    ["Space holds select", ev(" "), {}, { kind: "spaceHold" }],
    ["a repeated Space is ignored", ev(" ", { repeat: true }), {}, null],
    ["Space with the select tool", ev(" "), { tool: "select" }, null],
    ["Space while editing text", ev(" "), { editingText: true }, null],
    ["R chooses the rectangle", ev("r"), {}, { kind: "chooseTool", tool: "rectangle" }],
    ["Shift+R too", ev("R", { shiftKey: true }), {}, { kind: "chooseTool", tool: "rectangle" }],
    ["R typed into a text box stays there", ev("r", { inTextField: true }), {}, null],
    ["Escape typed into a text box stays there", ev("Escape", { inTextField: true }), { minimal: true }, null],
    ["tool keys need a screenshot", ev("r"), { hasImage: false }, null],
    ["tool keys wait while text selection is on", ev("r"), { textSelection: true }, null],
    ["Shift+T toggles text selection", ev("T", { shiftKey: true }), {}, { kind: "toggleTextSelection" }],
    ["T chooses text", ev("t"), {}, { kind: "chooseTool", tool: "text" }],
    ["C chooses the number", ev("c"), {}, { kind: "chooseTool", tool: "number" }],
    ["O toggles the edit panel", ev("o"), {}, { kind: "togglePanel", panel: "edit" }],
    ["Shift+G is not the layers key", ev("G", { shiftKey: true }), {}, null],
    ["M toggles minimal mode without a screenshot", ev("m"), { hasImage: false }, { kind: "toggleMinimal" }],
    ["[ collapses the rail", ev("["), {}, { kind: "toggleRail" }],
    ["] needs a selection", ev("]"), {}, null],
    ["] moves the selection up", ev("]"), { selectedId: "a" }, { kind: "moveSelectionUp" }],
    ["Ctrl+] brings to front", ev("]", { ctrlKey: true }), { selectedId: "a" }, { kind: "bringToFront" }],
    ["? opens the shortcuts", ev("?", { shiftKey: true }), {}, { kind: "openShortcuts" }],
    ["I toggles the eyedropper", ev("i"), {}, { kind: "toggleEyedropper" }],
    ["Ctrl+Z undoes", ev("z", { ctrlKey: true }), {}, { kind: "undo" }],
    ["Ctrl+Shift+Z redoes", ev("Z", { ctrlKey: true, shiftKey: true }), {}, { kind: "redo" }],
    ["Cmd+Y redoes", ev("y", { metaKey: true }), {}, { kind: "redo" }],
    ["Ctrl+S saves and closes", ev("s", { ctrlKey: true }), {}, { kind: "quickSave", closeAfter: true }],
    ["Ctrl+D duplicates", ev("d", { ctrlKey: true }), { selectedId: "a" }, { kind: "duplicate" }],
    ["Ctrl+R is not a tool", ev("r", { ctrlKey: true }), {}, null],
    ["Enter applies a crop", ev("Enter"), { cropping: true, hasCropRect: true }, { kind: "applyCrop" }],
    ["Delete removes the selection", ev("Delete"), { selectedId: "a" }, { kind: "deleteSelected" }],
    ["Ctrl+C copies selected text first", ev("c", { ctrlKey: true }), { textSelection: true, hasSelectedText: true, selectedId: "a" }, { kind: "copySelectedText" }],
    ["Ctrl+C copies an annotation", ev("c", { ctrlKey: true }), { selectedId: "a" }, { kind: "copyAnnotation", alsoImage: false, closeAfter: false }],
    ["Ctrl+Shift+C copies the image", ev("C", { ctrlKey: true, shiftKey: true }), {}, { kind: "copyImage", closeAfter: true }],
    ["Alt keeps the window on copy", ev("C", { ctrlKey: true, shiftKey: true, altKey: true }), { hotkeys: { copy: "CommandOrControl+Shift+Alt+C" } }, { kind: "copyImage", closeAfter: false }],
    ["Ctrl+V pastes annotations", ev("v", { ctrlKey: true }), { annotationClipboard: true }, { kind: "pasteAnnotations" }],
    ["Ctrl+V is left to the image paste", ev("v", { ctrlKey: true }), {}, null],
    ["Ctrl+X cuts", ev("x", { ctrlKey: true }), { selectedId: "a" }, { kind: "cutAnnotation" }],
  ] as const)("%s", (_name, e, patch, want) => {
    expect(decideEditorKey(e, { ...state, ...patch }, true)).toEqual(want);
  });

  it("copies both annotation and image when the copy shortcut is Ctrl+C", () => {
    const s = { ...state, selectedId: "a", hotkeys: { copy: "Ctrl+C" } };
    expect(decideEditorKey(ev("c", { ctrlKey: true }), s, false)).toEqual({ kind: "copyAnnotation", alsoImage: true, closeAfter: false });
  });

  it("lets Escape undo one state at a time, in order", () => {
    const full = { ...state, minimal: true, eyedropper: true, cropping: true, textSelection: true, selectedId: "a" };
    const order = [];
    let s: EditorKeyState = full;
    const clears = { leaveMinimal: { minimal: false }, eyedropperOff: { eyedropper: false }, cancelCrop: { cropping: false }, textSelectionOff: { textSelection: false } } as const;
    for (;;) {
      const a = decideEditorKey(ev("Escape"), s, false)!;
      order.push(a.kind);
      if (a.kind === "clearSelection") break;
      s = { ...s, ...clears[a.kind as keyof typeof clears] };
    }
    expect(order).toEqual(["leaveMinimal", "eyedropperOff", "cancelCrop", "textSelectionOff", "clearSelection"]);
  });
});

// The editor's keyboard table, as a pure decision over one key press.
export type QuickMarkupKeyAction = "escape" | "commit-text" | "undo" | "redo" | "copy" | "save" | null;

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  isComposing?: boolean;
}

export interface KeyContext {
  operationActive: boolean;
  inTextField: boolean;
  editingText: boolean;
}

export function decideQuickMarkupKey(e: KeyPress, ctx: KeyContext): QuickMarkupKeyAction {
  if (ctx.operationActive || e.isComposing) return null;
  if (e.key === "Escape") return "escape";
  const mod = e.ctrlKey || e.metaKey;
  if (ctx.inTextField) return mod && e.key === "Enter" && ctx.editingText ? "commit-text" : null;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (mod && key === "z") return e.shiftKey ? "redo" : "undo";
  if (mod && key === "c") return "copy";
  if (mod && key === "s") return "save";
  if (!mod && e.key === "Enter") return "copy";
  return null;
}

export function isTextField(target: EventTarget | null): boolean {
  if (!target || !(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || target.isContentEditable;
}

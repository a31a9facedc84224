// The editor's keys on the window. Text boxes keep their own keys (they stop
// them from reaching the window), except Ctrl/Cmd+Enter, taken before them to
// commit the text.
import { useEffect, useRef } from "react";
import { decideQuickMarkupKey, isTextField, type QuickMarkupKeyAction } from "./model/keys";

export interface ShortcutHandlers {
  /** Off while the editor is out of sight: its keys still belong to the page before it. */
  enabled?: boolean;
  operationActive: boolean;
  /** After a failure that locked the session, only Escape is left. */
  locked: boolean;
  editingText: () => boolean;
  run: (action: Exclude<QuickMarkupKeyAction, null>) => void;
}

export function useQuickMarkupShortcuts(handlers: ShortcutHandlers) {
  const ref = useRef(handlers);
  ref.current = handlers;
  useEffect(() => {
    const commitText = (e: KeyboardEvent) => {
      if (ref.current.enabled === false || ref.current.operationActive || e.isComposing) return;
      if (e.key !== "Enter" || !(e.ctrlKey || e.metaKey) || !isTextField(e.target)) return;
      e.preventDefault();
      e.stopPropagation();
      // Leaving the box is how the kit's text boxes commit what was typed.
      (e.target as HTMLElement).blur();
      ref.current.run("commit-text");
    };
    const onKey = (e: KeyboardEvent) => {
      const h = ref.current;
      if (h.enabled === false) return;
      const action = decideQuickMarkupKey(e, {
        operationActive: h.operationActive,
        inTextField: isTextField(e.target),
        editingText: h.editingText(),
      });
      if (!action || (h.locked && action !== "escape")) return;
      e.preventDefault();
      h.run(action);
    };
    window.addEventListener("keydown", commitText, true);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", commitText, true);
      window.removeEventListener("keydown", onKey);
    };
  }, []);
}

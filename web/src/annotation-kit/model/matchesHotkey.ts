// Whether a key event is the press an accelerator text such as
// "CommandOrControl+Shift+S" names.

export interface KeyLike {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export function matchesHotkey(e: KeyLike, accelerator: string | null | undefined): boolean {
  if (!accelerator || !accelerator.trim()) return false;
  const parts = accelerator.split("+").map((p) => p.trim().toLowerCase());
  const key = parts[parts.length - 1];
  if (!key) return false;
  const mods = new Set(parts.slice(0, -1));
  const eventKey = (e.key ?? "").toLowerCase();
  const code = (e.code ?? "").toLowerCase();
  if (!(eventKey === key || code === `key${key}` || code === `digit${key}` || code === key)) return false;
  const either = mods.has("commandorcontrol");
  const control = mods.has("control") || mods.has("ctrl");
  const meta = mods.has("super") || mods.has("command") || mods.has("cmd") || mods.has("meta");
  if (either && !e.ctrlKey && !e.metaKey) return false;
  if (control && !e.ctrlKey) return false;
  if (meta && !e.metaKey) return false;
  if (e.shiftKey !== mods.has("shift")) return false;
  if (e.altKey !== (mods.has("alt"))) return false;
  if (e.ctrlKey && !either && !control) return false;
  if (e.metaKey && !either && !meta) return false;
  return true;
}

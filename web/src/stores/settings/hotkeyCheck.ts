// The page's accelerator check, and what an accelerator means to the core: its
// modifier set and key, whatever words and order the text uses.

const KEY_NAMES: ReadonlySet<string> = new Set([
  ..."ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
  ...Array.from({ length: 12 }, (_, i) => `F${i + 1}`),
  "SPACE", "TAB", "ENTER", "ESCAPE", "BACKSPACE", "DELETE", "INSERT", "HOME", "END", "PAGEUP", "PAGEDOWN",
  "ARROWUP", "ARROWDOWN", "ARROWLEFT", "ARROWRIGHT", "PRINTSCREEN",
  "-", "=", "[", "]", "\\", ";", "'", "`", ",", ".", "/",
]);

/** Modifier words the page accepts, by lower-cased word, with the modifier the core registers. */
const MODIFIERS: Readonly<Record<string, string>> = {
  commandorcontrol: "Control",
  control: "Control",
  ctrl: "Control",
  command: "Super",
  cmd: "Super",
  meta: "Super",
  super: "Super",
  alt: "Alt",
  option: "Alt",
  shift: "Shift",
};

/** The core's word for a punctuation key, so "Ctrl+-" and "Ctrl+Minus" mean one shortcut. */
const KEY_WORDS: Readonly<Record<string, string>> = {
  "-": "MINUS", "=": "EQUAL", "[": "BRACKETLEFT", "]": "BRACKETRIGHT", "\\": "BACKSLASH", ";": "SEMICOLON",
  "'": "QUOTE", "`": "BACKQUOTE", ",": "COMMA", ".": "PERIOD", "/": "SLASH",
};

function pieces(text: string): string[] {
  return text.split("+").map((p) => p.trim());
}

export function isValidHotkey(text: unknown): boolean {
  if (typeof text !== "string" || text === "") return false;
  const parts = pieces(text);
  if (parts.length < 2) return false;
  if (!KEY_NAMES.has(parts[parts.length - 1].toUpperCase())) return false;
  return parts.slice(0, -1).every((p) => Object.hasOwn(MODIFIERS, p.toLowerCase()));
}

/** The textual form two accelerators are compared by: "Alt" as "Option", no white space, lower case. */
export function normalizeHotkey(text: string): string {
  return text.replace(/\balt\b/gi, "Option").replace(/\s/g, "").toLowerCase();
}

/**
 * The shortcut an accelerator registers: sorted modifiers and the key, e.g.
 * "Alt+Control+1"; null when the page's check refuses the text.
 */
export function hotkeyMeaning(text: string): string | null {
  if (!isValidHotkey(text)) return null;
  const parts = pieces(text);
  const key = parts[parts.length - 1].toUpperCase();
  const modifiers = [...new Set(parts.slice(0, -1).map((p) => MODIFIERS[p.toLowerCase()]))].sort();
  return [...modifiers, KEY_WORDS[key] ?? key].join("+");
}

/** Whether the core would register the same shortcut for both texts. */
export function sameShortcut(a: string, b: string): boolean {
  const ma = hotkeyMeaning(a);
  const mb = hotkeyMeaning(b);
  if (ma !== null && mb !== null) return ma === mb;
  return normalizeHotkey(a) === normalizeHotkey(b);
}

// Accelerator texts on the page: recording one from a key press, and showing
// one in the words of the user's system.

export type OSKind = "macos" | "windows" | "linux" | "unknown";

export function getOS(): OSKind {
  let agent = "";
  try {
    agent = (globalThis.navigator?.userAgent ?? "").toLowerCase();
  } catch {
    agent = "";
  }
  if (agent.includes("mac")) return "macos";
  if (agent.includes("win")) return "windows";
  if (agent.includes("linux")) return "linux";
  return "unknown";
}

const NAMED_CODES: ReadonlySet<string> = new Set([
  "Space", "Backspace", "Delete", "Tab", "Enter", "Escape", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
  "Home", "End", "PageUp", "PageDown", "Insert",
]);

const PUNCTUATION_CODES: Readonly<Record<string, string>> = {
  Minus: "-", Equal: "=", BracketLeft: "[", BracketRight: "]", Backslash: "\\", Semicolon: ";",
  Quote: "'", Backquote: "`", Comma: ",", Period: ".", Slash: "/",
};

/** The key part of an accelerator for a physical key code, or null for keys without one. */
export function keyCodeToHotkeyKey(code: string): string | null {
  let m = /^Digit([0-9])$/.exec(code) ?? /^Numpad([0-9])$/.exec(code);
  if (m) return m[1];
  m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1];
  if (/^F[0-9]{1,2}$/.test(code)) return code;
  if (NAMED_CODES.has(code)) return code;
  return Object.hasOwn(PUNCTUATION_CODES, code) ? PUNCTUATION_CODES[code] : null;
}

const MODIFIER_CODES: ReadonlySet<string> = new Set([
  "ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight", "AltLeft", "AltRight", "MetaLeft", "MetaRight",
]);

export type HotkeyKeyEvent = Pick<KeyboardEvent, "code" | "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

/** The accelerator a key press records, or null for a press that cannot be one. */
export function keyEventToHotkey(event: HotkeyKeyEvent): string | null {
  const parts: string[] = [];
  if (event.metaKey) parts.push("Super");
  if (event.ctrlKey) parts.push("Control");
  if (event.shiftKey) parts.push("Shift");
  if (event.altKey) parts.push("Alt");
  if (MODIFIER_CODES.has(event.code) || event.code === "Escape") return null;
  const key = keyCodeToHotkeyKey(event.code);
  if (key !== null) {
    parts.push(key);
  } else {
    if (["Control", "Shift", "Alt", "Meta"].includes(event.key)) return null;
    if (!/^[A-Za-z0-9]$/.test(event.key)) return null;
    parts.push(event.key.toUpperCase());
  }
  return parts.length < 2 ? null : parts.join("+");
}

type DisplayColumn = "macSymbols" | "macWords" | "other";

const DISPLAY_WORDS: Readonly<Record<string, Readonly<Record<DisplayColumn, string>>>> = {
  commandorcontrol: { macSymbols: "⌘", macWords: "Cmd", other: "Ctrl" },
  cmdorctrl: { macSymbols: "⌘", macWords: "Cmd", other: "Ctrl" },
  command: { macSymbols: "⌘", macWords: "Cmd", other: "Cmd" },
  cmd: { macSymbols: "⌘", macWords: "Cmd", other: "Cmd" },
  meta: { macSymbols: "⌘", macWords: "Cmd", other: "Cmd" },
  super: { macSymbols: "⌘", macWords: "⌘", other: "Win" },
  control: { macSymbols: "⌃", macWords: "⌃", other: "Ctrl" },
  ctrl: { macSymbols: "⌃", macWords: "⌃", other: "Ctrl" },
  option: { macSymbols: "⌥", macWords: "Opt", other: "Alt" },
  alt: { macSymbols: "⌥", macWords: "Opt", other: "Alt" },
  shift: { macSymbols: "⇧", macWords: "Shift", other: "Shift" },
};

export interface FormatHotkeyOptions {
  useSymbols?: boolean;
  separator?: string;
  uppercaseLast?: boolean;
}

export function formatHotkey(accelerator: string | null | undefined, options: FormatHotkeyOptions = {}): string {
  if (!accelerator) return "";
  const { useSymbols = false, separator = "+", uppercaseLast = true } = options;
  const os = getOS();
  const column: DisplayColumn = os === "macos" ? (useSymbols ? "macSymbols" : "macWords") : "other";
  const parts = accelerator.split("+").map((part) => {
    const trimmed = part.trim();
    const words = DISPLAY_WORDS[trimmed.toLowerCase()];
    return words && Object.hasOwn(DISPLAY_WORDS, trimmed.toLowerCase()) ? words[column] : trimmed;
  });
  if (uppercaseLast && parts.length > 0) parts[parts.length - 1] = parts[parts.length - 1].toUpperCase();
  return parts.join(separator);
}

// Shortcut labels for tooltips: "CommandOrControl+Shift+Z" becomes "Ctrl+Shift+Z"
// here and "⌘⇧Z" on macOS.
import type { Platform } from "../../ui";

export function detectPlatform(agent: string = globalThis.navigator?.userAgent ?? ""): Platform {
  const a = agent.toLowerCase();
  if (a.includes("mac")) return "macos";
  if (a.includes("win")) return "windows";
  if (a.includes("linux")) return "linux";
  return "unknown";
}

const MAC_SYMBOLS: Record<string, string> = { CommandOrControl: "⌘", Command: "⌘", Control: "⌃", Ctrl: "⌃", Shift: "⇧", Alt: "⌥", Option: "⌥" };
const NAMES: Record<string, string> = { CommandOrControl: "Ctrl", Command: "Cmd", Control: "Ctrl", Escape: "Esc" };

export function formatAcceleratorLabel(
  accelerator: string,
  options: { useSymbols?: boolean; separator?: string; platform?: Platform } = {},
): string {
  const platform = options.platform ?? detectPlatform();
  const mac = platform === "macos";
  const parts = accelerator.split("+").filter(Boolean);
  if (mac && (options.useSymbols ?? true)) {
    const shown = parts.map((p) => MAC_SYMBOLS[p] ?? (p === "Escape" ? "Esc" : p));
    return shown.join(options.separator ?? "");
  }
  return parts.map((p) => NAMES[p] ?? p).join(options.separator ?? "+");
}

import { readTextKey } from "../../lib/safeStorage";

/** Whether the app shows dark: the settings' theme, or the system's while it is "system". */
export function prefersDark(): boolean {
  let theme = "system";
  try {
    const stored = JSON.parse(readTextKey("quorvane-settings") ?? "null");
    if (typeof stored?.state?.theme === "string") theme = stored.state.theme;
  } catch {
    // unreadable settings: follow the system
  }
  if (theme === "dark") return true;
  if (theme !== "system") return false;
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches;
}

// The popup takes its theme straight from the stored settings, before any
// store exists: "dark" or "light" as stored, otherwise the system's, followed
// while it changes.
import { applyTheme, type Theme } from "../../main/theme";
import { SETTINGS_STORAGE_KEY } from "../../i18n/startLanguage";

export function storedTheme(): Theme {
  try {
    const raw = window.localStorage.getItem(SETTINGS_STORAGE_KEY);
    const theme = raw ? (JSON.parse(raw) as { state?: { theme?: unknown } }).state?.theme : undefined;
    return theme === "dark" || theme === "light" ? theme : "system";
  } catch {
    return "system";
  }
}

export function applyStoredTheme(): () => void {
  return applyTheme(storedTheme(), false);
}

// The toolbar pages follow the stored theme; "system" (or nothing stored)
// follows the system's colour scheme, also when it changes.
import { SETTINGS_STORAGE_KEY } from "../../i18n";

function storedTheme(): string | null {
  try {
    const raw = localStorage.getItem(SETTINGS_STORAGE_KEY);
    const theme = raw ? (JSON.parse(raw) as { state?: { theme?: unknown } }).state?.theme : null;
    return typeof theme === "string" ? theme : null;
  } catch {
    return null;
  }
}

export function applyToolbarTheme(root: HTMLElement = document.documentElement): void {
  const media = window.matchMedia?.("(prefers-color-scheme: dark)");
  const apply = () => {
    const theme = storedTheme();
    const dark = theme === "dark" ? true : theme === "light" ? false : (media?.matches ?? false);
    root.classList.toggle("dark", dark);
  };
  apply();
  media?.addEventListener?.("change", () => {
    const theme = storedTheme();
    if (theme !== "dark" && theme !== "light") apply();
  });
}

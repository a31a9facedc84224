import { invokePlugin } from "../native";

export type Theme = "dark" | "light" | "system";

const DARK_QUERY = "(prefers-color-scheme: dark)";

export function resolveDarkMode(theme: Theme): boolean {
  if (theme === "dark") return true;
  if (theme === "light") return false;
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_QUERY).matches;
}

/** Sets the window's native theme: the given one, or the system's for "system". */
export function syncNativeTheme(theme: Theme): void {
  invokePlugin("window", "set_theme", { theme: theme === "system" ? null : theme }).catch((e) =>
    console.error("Failed to sync native theme:", e),
  );
}

/** Applies the theme to the page and the window; for "system" follows the preference until the returned stop is called. */
export function applyTheme(theme: Theme, inShell: boolean): () => void {
  document.documentElement.classList.toggle("dark", resolveDarkMode(theme));
  if (inShell) syncNativeTheme(theme);
  if (theme !== "system" || typeof window.matchMedia !== "function") return () => undefined;
  const query = window.matchMedia(DARK_QUERY);
  const onChange = (e: MediaQueryListEvent) => {
    document.documentElement.classList.toggle("dark", e.matches);
    if (inShell) syncNativeTheme("system");
  };
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

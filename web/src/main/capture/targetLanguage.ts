import { getSettings, SETTINGS_KEY } from "../neighbours/settings";

/**
 * The translation target as stored right now. The translation popup writes it
 * to storage itself, so the stored value wins and the settings follow it.
 */
export function currentTargetLanguage(): string {
  try {
    const raw = localStorage.getItem(SETTINGS_KEY);
    const stored = raw ? (JSON.parse(raw) as { state?: { translationTargetLanguage?: unknown } }).state : undefined;
    const lang = stored?.translationTargetLanguage;
    if (typeof lang === "string" && lang !== "") {
      if (getSettings().translationTargetLanguage !== lang) getSettings().setTranslationTargetLanguage(lang);
      return lang;
    }
  } catch {
    // unreadable storage: the settings' value holds
  }
  return getSettings().translationTargetLanguage;
}

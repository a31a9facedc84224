import { FALLBACK_LANGUAGE, isLanguageCode, type LanguageCode } from './languages';

export const SETTINGS_STORAGE_KEY = 'quorvane-settings';

// English is not in the list: it is what every unmatched tag gets.
const DETECTION_ORDER: readonly LanguageCode[] = [
  'zh', 'ja', 'ko', 'es', 'fr', 'de', 'pt', 'ru', 'tr', 'ar', 'it', 'th', 'hi', 'id', 'nl', 'pl', 'uk', 'vi',
];

/** The UI language for a browser language tag such as "pt-BR"; "en" when none matches or there is no tag. */
export function detectUiLanguage(tag?: string | null): LanguageCode {
  if (typeof tag !== 'string' || tag === '') return FALLBACK_LANGUAGE;
  const lower = tag.toLowerCase();
  return DETECTION_ORDER.find((code) => lower.startsWith(code)) ?? FALLBACK_LANGUAGE;
}

/** The language kept at `state.language` of the stored settings, or null when there is none usable. */
export function storedLanguage(raw: string | null): LanguageCode | null {
  if (raw === null) return null;
  try {
    const parsed: unknown = JSON.parse(raw);
    const language = (parsed as { state?: { language?: unknown } } | null)?.state?.language;
    return isLanguageCode(language) ? language : null;
  } catch {
    return null;
  }
}

export interface StartEnvironment {
  /** Local storage, or null when the page has none (or may not use it). */
  storage: Pick<Storage, 'getItem'> | null;
  /** The browser's language tag, when there is a browser. */
  browserTag?: string | null;
}

export function chooseStartLanguage({ storage, browserTag }: StartEnvironment): LanguageCode {
  let raw: string | null = null;
  try {
    raw = storage?.getItem(SETTINGS_STORAGE_KEY) ?? null;
  } catch {
    raw = null;
  }
  return storedLanguage(raw) ?? detectUiLanguage(browserTag);
}

/** Reads the page's own storage and browser tag; either may be missing or throw on access. */
export function pageStartEnvironment(): StartEnvironment {
  let storage: Storage | null = null;
  try {
    storage = typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    storage = null;
  }
  const browserTag = typeof navigator === 'undefined' ? null : navigator.language;
  return { storage, browserTag };
}

/**
 * The page text catalogue: one i18next instance per page, initialised once when
 * this module loads.
 *
 * Placeholder values are inserted without HTML escaping (React escapes what it
 * renders), so catalogue output must never reach innerHTML,
 * dangerouslySetInnerHTML or any other HTML sink.
 */
import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { DEFAULT_NAMESPACE, FALLBACK_LANGUAGE, LANGUAGE_CODES, NAMESPACES, type LanguageCode } from './languages';
import { resources } from './resources';
import { chooseStartLanguage, pageStartEnvironment } from './startLanguage';

const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  resources,
  lng: chooseStartLanguage(pageStartEnvironment()),
  fallbackLng: FALLBACK_LANGUAGE,
  supportedLngs: [...LANGUAGE_CODES],
  ns: [...NAMESPACES],
  defaultNS: DEFAULT_NAMESPACE,
  interpolation: { escapeValue: false },
  // Resources are bundled, so the instance is ready when this module returns.
  initAsync: false,
  // Keeps the library's console banner out of the pages' developer console.
  showSupportNotice: false,
});

/** Switches every component of this page to `code` at once. */
export function changeLanguage(code: LanguageCode) {
  return i18n.changeLanguage(code);
}

export { useTranslation } from 'react-i18next';
export { LANGUAGES, LANGUAGE_CODES, NAMESPACES, isLanguageCode, type LanguageCode, type Namespace } from './languages';
export { detectUiLanguage, SETTINGS_STORAGE_KEY } from './startLanguage';
export default i18n;

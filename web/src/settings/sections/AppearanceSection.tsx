// Theme and language.
import { LANGUAGES, useTranslation, type LanguageCode } from "../../i18n";
import { invoke } from "../../native";
import { useSettingsStore, type Theme } from "../../stores/settingsStore";
import { SettingSelect, SettingsSection } from "../controls";

const THEMES: readonly Theme[] = ["light", "dark", "system"];

/** The page switches at once; the tray follows when the core can. */
export function chooseLanguage(code: LanguageCode): void {
  useSettingsStore.getState().setLanguage(code);
  invoke("update_tray_language", { language: code }).catch((e) => console.error("Failed to update tray language:", e));
}

export function AppearanceSection() {
  const { t } = useTranslation(["modals", "common"]);
  const theme = useSettingsStore((s) => s.theme);
  const language = useSettingsStore((s) => s.language);
  const { setTheme } = useSettingsStore.getState();
  return (
    <>
      <SettingsSection title={t("modals:settings.appearance.title")}>
        <div className="flex gap-2" role="group">
          {THEMES.map((value) => (
            <button
              key={value}
              type="button"
              aria-pressed={theme === value}
              className={`glass-btn flex-1 px-3 py-1.5 text-sm ${theme === value ? "glass-btn-active" : ""}`}
              onClick={() => setTheme(value)}
            >
              {t(`modals:settings.appearance.themeOptions.${value}`)}
            </button>
          ))}
        </div>
      </SettingsSection>
      <SettingsSection title={t("common:language")}>
        <SettingSelect
          label={t("common:language")}
          labelHidden
          value={language}
          options={LANGUAGES.map((l) => ({ value: l.code, label: l.name }))}
          onChange={chooseLanguage}
        />
      </SettingsSection>
    </>
  );
}

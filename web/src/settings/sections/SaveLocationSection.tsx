// Where quick saves go.
import { useId } from "react";
import { useTranslation } from "../../i18n";
import { useSettingsStore, type SaveLocation } from "../../stores/settingsStore";
import { SettingsSection } from "../controls";

const LOCATIONS: readonly SaveLocation[] = ["pictures", "desktop", "custom"];

export function SaveLocationSection() {
  const { t } = useTranslation("modals");
  const location = useSettingsStore((s) => s.saveLocation);
  const customPath = useSettingsStore((s) => s.customSavePath);
  const { setSaveLocation, setCustomSavePath } = useSettingsStore.getState();
  const name = useId();
  return (
    <SettingsSection title={t("settings.saveLocation.title")}>
      <div className="flex gap-4" role="radiogroup">
        {LOCATIONS.map((value) => (
          <label key={value} className="flex cursor-pointer items-center gap-1.5 text-sm">
            <input
              type="radio"
              name={name}
              value={value}
              checked={location === value}
              onChange={() => setSaveLocation(value)}
              className="accent-[var(--qv-accent,#a855f7)]"
            />
            {t(`settings.saveLocation.options.${value}`)}
          </label>
        ))}
      </div>
      {location === "custom" && (
        <input
          type="text"
          aria-label={t("settings.saveLocation.options.custom")}
          className="glass-btn px-2 py-1.5 text-sm"
          value={customPath ?? ""}
          placeholder={t("settings.saveLocation.customPathPlaceholder")}
          onChange={(e) => setCustomSavePath(e.target.value)}
        />
      )}
    </SettingsSection>
  );
}

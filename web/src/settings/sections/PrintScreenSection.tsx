// The PrintScreen key as a capture shortcut.
import { useTranslation } from "../../i18n";
import { useSettingsStore, type PrintScreenAction } from "../../stores/settingsStore";
import { SettingSelect, SettingToggle, SettingsSection } from "../controls";

const ACTIONS: readonly PrintScreenAction[] = ["capture", "captureRegion", "captureWindow", "captureBeautify"];

export function PrintScreenSection({ userAgent = navigator.userAgent }: { userAgent?: string }) {
  const { t } = useTranslation("modals");
  const enabled = useSettingsStore((s) => s.printScreenEnabled);
  const action = useSettingsStore((s) => s.printScreenAction);
  const { setPrintScreenEnabled, setPrintScreenAction } = useSettingsStore.getState();
  const agent = userAgent.toLowerCase();
  if (agent.includes("mac")) return null;
  return (
    <SettingsSection title={t("settings.printScreen.title")}>
      <SettingToggle checked={enabled} onChange={setPrintScreenEnabled} label={t("settings.printScreen.enable")} />
      {enabled && (
        <SettingSelect
          label={t("settings.printScreen.action")}
          value={action}
          options={ACTIONS.map((a) => ({ value: a, label: t(`settings.printScreen.${a}`) }))}
          onChange={setPrintScreenAction}
        />
      )}
      {agent.includes("win") && <p className="text-xs opacity-70">{t("settings.printScreen.windowsHint")}</p>}
    </SettingsSection>
  );
}

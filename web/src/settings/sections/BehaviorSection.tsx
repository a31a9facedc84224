// How the application behaves: start-up, closing, notifications, captures
// and the window.
import { useState } from "react";
import i18n, { useTranslation } from "../../i18n";
import { getCurrentWindow } from "../../native";
import { useSettingsStore, type CaptureDelay, type FullscreenCaptureMode, type RegionSelectionMode } from "../../stores/settingsStore";
import { useUIStore } from "../../stores/uiStore";
import { toast } from "../../ui/toast";
import { SettingSelect, SettingSlider, SettingToggle, SettingsSection } from "../controls";

const DELAYS: readonly CaptureDelay[] = [0, 3, 5, 10];
const FULLSCREEN: readonly [FullscreenCaptureMode, string][] = [
  ["ask", "fullscreenAsk"],
  ["cursor", "fullscreenCursor"],
  ["primary", "fullscreenPrimary"],
  ["all", "fullscreenAll"],
];
const REGION: readonly [RegionSelectionMode, string][] = [
  ["quick", "regionQuick"],
  ["adjust", "regionAdjust"],
];

/** The window first, the store only once the window took the flag. */
export async function applyAlwaysOnTop(on: boolean): Promise<void> {
  try {
    await getCurrentWindow().setAlwaysOnTop(on);
    useSettingsStore.getState().setAlwaysOnTop(on);
  } catch (e) {
    console.error("Failed to set always on top:", e);
    toast.error(i18n.t("modals:settings.toast.errorTitle"), i18n.t("modals:settings.toast.alwaysOnTopFailed"));
  }
}

export function BehaviorSection({ startAtLogin }: { startAtLogin: { enabled: boolean; loading: boolean; change: (on: boolean) => Promise<void> } }) {
  const { t } = useTranslation(["modals", "messages"]);
  const s = useSettingsStore();
  const autoHidePanels = useUIStore((u) => u.autoHidePanels);
  const [applying, setApplying] = useState(false);
  const b = (key: string) => t(`modals:settings.behavior.${key}`);

  return (
    <SettingsSection title={b("title")}>
      <SettingToggle
        checked={startAtLogin.enabled}
        disabled={startAtLogin.loading}
        onChange={(on) => void startAtLogin.change(on)}
        label={b("launchAtStartup")}
        description={b("launchAtStartupDesc")}
      />
      <SettingToggle checked={s.startMinimized} onChange={s.setStartMinimized} label={b("startMinimized")} />
      <SettingSelect
        label={b("fullscreenCaptureMode")}
        value={s.fullscreenCaptureMode}
        options={FULLSCREEN.map(([value, key]) => ({ value, label: b(key) }))}
        onChange={s.setFullscreenCaptureMode}
      />
      <SettingSelect
        label={b("regionSelectionMode")}
        value={s.regionSelectionMode}
        options={REGION.map(([value, key]) => ({ value, label: b(key) }))}
        onChange={s.setRegionSelectionMode}
      />
      <SettingToggle checked={s.closeToTray} onChange={s.setCloseToTray} label={b("closeToTray")} />
      <SettingToggle checked={s.showNotifications} onChange={s.setShowNotifications} label={b("showNotifications")} />
      {s.showNotifications && (
        <SettingSlider
          label={b("toastDuration")}
          value={s.toastDuration}
          min={2}
          max={10}
          unit="s"
          onChange={s.setToastDuration}
          description={b("toastDurationDesc")}
        />
      )}
      <SettingToggle
        checked={s.closeAfterCopy}
        onChange={s.setCloseAfterCopy}
        label={b("closeAfterCopy")}
        description={b("closeAfterCopyDesc")}
      />
      <SettingSelect<CaptureDelay>
        label={t("messages:settings.captureDelay")}
        description={t("messages:settings.captureDelayDescription")}
        value={s.captureDelay}
        options={DELAYS.map((count) => ({
          value: count,
          label: count === 0 ? `${t("messages:delaySeconds", { count })} (${t("messages:delayNone")})` : t("messages:delaySeconds", { count }),
        }))}
        onChange={s.setCaptureDelay}
      />
      <p className="pt-1 text-xs opacity-70">{b("autoCopyDescription")}</p>
      <SettingToggle checked={s.autoCopyScreen} onChange={s.setAutoCopyScreen} label={b("autoCopyScreen")} />
      <SettingToggle checked={s.autoCopyRegion} onChange={s.setAutoCopyRegion} label={b("autoCopyRegion")} />
      <SettingToggle checked={s.autoCopyWindow} onChange={s.setAutoCopyWindow} label={b("autoCopyWindow")} />
      <SettingToggle
        checked={s.alwaysOnTop}
        disabled={applying}
        onChange={(on) => {
          setApplying(true);
          void applyAlwaysOnTop(on).finally(() => setApplying(false));
        }}
        label={b("alwaysOnTop")}
      />
      <SettingToggle
        checked={autoHidePanels}
        onChange={useUIStore.getState().setAutoHidePanels}
        label={b("autoHidePanels")}
        description={b("autoHidePanelsDesc")}
      />
    </SettingsSection>
  );
}

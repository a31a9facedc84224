// GIF frame rate and length, with what they cost in memory.
import { useTranslation } from "../../i18n";
import { useSettingsStore } from "../../stores/settingsStore";
import { SettingSlider, SettingsSection } from "../controls";
import { gifMemoryEstimate, type MemoryLevel } from "../memoryEstimate";

const LEVEL_CLASS: Record<MemoryLevel, string> = {
  low: "text-green-600 dark:text-green-400",
  medium: "text-yellow-600 dark:text-yellow-400",
  high: "text-red-500",
};

export function GifSection() {
  const { t } = useTranslation("modals");
  const fps = useSettingsStore((s) => s.gifFps);
  const seconds = useSettingsStore((s) => s.gifMaxSeconds);
  const { setGifFps, setGifMaxSeconds } = useSettingsStore.getState();
  const estimate = gifMemoryEstimate(fps, seconds);
  return (
    <SettingsSection title={t("settings.gifRecording.title")}>
      <SettingSlider
        label={t("settings.gifRecording.fps")}
        value={fps}
        min={1}
        max={20}
        unit="fps"
        onChange={setGifFps}
        description={t("settings.gifRecording.fpsDescription")}
      />
      <SettingSlider
        label={t("settings.gifRecording.maxDuration")}
        value={seconds}
        min={1}
        max={30}
        unit="s"
        onChange={setGifMaxSeconds}
        description={t("settings.gifRecording.maxDurationDescription")}
      />
      <p className={`text-xs ${LEVEL_CLASS[estimate.level]}`} data-testid="gif-memory" data-level={estimate.level}>
        {t("settings.gifRecording.memoryEstimate", { mb: estimate.mb, frames: estimate.frames })}
        {estimate.warn && ` ${t("settings.gifRecording.memoryWarning")}`}
      </p>
    </SettingsSection>
  );
}

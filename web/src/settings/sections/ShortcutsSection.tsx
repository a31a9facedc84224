// One row per shortcut: record a new accelerator, clear it, and see whether
// the core could register it or another row already means the same keys.
import { useEffect } from "react";
import { useClipboardImageCapability } from "../../clipboard";
import i18n, { useTranslation } from "../../i18n";
import { formatHotkey, keyEventToHotkey } from "../../shortcuts";
import { useSettingsStore, type HotkeyKey } from "../../stores/settingsStore";
import { toast } from "../../ui/toast";
import { SettingsSection } from "../controls";
import { conflictsOf, hotkeyLabelKey, isGlobalRow, shortcutRowState, type RowState } from "../shortcutRows";

const ROW_CLASS: Record<RowState, string> = {
  recording: "animate-pulse border-purple-500 text-purple-500",
  disabled: "opacity-50 cursor-not-allowed",
  unavailable: "border-red-500 text-red-500",
  conflicting: "border-yellow-500 text-yellow-600 dark:text-yellow-400",
  normal: "",
};

const label = (key: HotkeyKey) => i18n.t(hotkeyLabelKey(key));

// How long the dialog waits for the core's verdict on a new global row
// before taking its silence for consent.
const VERDICT_WAIT_MS = 2000;

/**
 * Resolves with the core's refusal of the row after the next registration
 * reply, or null. Call right after the row was stored: the reply comes later.
 */
function coreVerdict(key: HotkeyKey): Promise<string | null> {
  if (!isGlobalRow(key)) return Promise.resolve(null);
  const before = useSettingsStore.getState().shortcutRefusals;
  return new Promise((resolve) => {
    const finish = () => {
      clearTimeout(timer);
      stop();
      resolve(useSettingsStore.getState().shortcutRefusals[key] ?? null);
    };
    const timer = setTimeout(finish, VERDICT_WAIT_MS);
    const stop = useSettingsStore.subscribe((s) => {
      if (s.shortcutRefusals !== before) finish();
    });
  });
}

/** Stores a recorded accelerator, or says why not. */
export async function storeRecordedHotkey(key: HotkeyKey, accelerator: string): Promise<void> {
  const t = i18n.t.bind(i18n);
  const { hotkeys, setHotkey } = useSettingsStore.getState();
  const clash = conflictsOf(key, accelerator, hotkeys)[0];
  if (clash) {
    toast.info(t("modals:settings.toast.invalidShortcutTitle"), t("modals:settings.hotkeys.conflictsWith", { conflicts: label(clash) }));
    return;
  }
  if (!setHotkey(key, accelerator)) {
    toast.error(t("modals:settings.toast.invalidShortcutTitle"), t("modals:settings.toast.invalidShortcutBody"));
    return;
  }
  const refusal = await coreVerdict(key);
  if (refusal) {
    toast.error(t("modals:settings.toast.invalidShortcutTitle"), refusal);
    return;
  }
  toast.success(
    t("modals:settings.toast.shortcutUpdatedTitle"),
    t("modals:settings.toast.shortcutUpdatedBody", { shortcut: label(key), value: formatHotkey(accelerator) }),
  );
}

export function ShortcutsSection({
  recording,
  setRecording,
}: {
  recording: HotkeyKey | null;
  setRecording: (key: HotkeyKey | null) => void;
}) {
  const { t } = useTranslation("modals");
  const hotkeys = useSettingsStore((s) => s.hotkeys);
  const refusals = useSettingsStore((s) => s.shortcutRefusals);
  const capability = useClipboardImageCapability();
  const markupSupported = capability.status === "supported";

  useEffect(() => {
    if (!recording) return;
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopPropagation();
      if (e.key === "Escape") {
        setRecording(null);
        return;
      }
      const accelerator = keyEventToHotkey(e);
      if (accelerator === null) return; // a lone modifier: keep listening
      setRecording(null);
      void storeRecordedHotkey(recording, accelerator);
    };
    // Capture phase: the recorder hears the key before the dialog or the editor.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [recording, setRecording]);

  const clear = (key: HotkeyKey) => {
    useSettingsStore.getState().setHotkey(key, "");
    toast.info(t("settings.toast.shortcutClearedTitle"), t("settings.toast.shortcutClearedBody", { shortcut: label(key) }));
  };

  return (
    <SettingsSection title={t("settings.hotkeys.title")}>
      {(Object.keys(hotkeys) as HotkeyKey[]).map((key) => {
        const value = hotkeys[key];
        const { state, conflicts } = shortcutRowState(key, { hotkeys, recording, refusals, markupSupported });
        return (
          <div key={key} className="flex flex-col gap-0.5 py-1" data-testid={`hotkey-row-${key}`} data-state={state}>
            <div className="flex items-center justify-between gap-2">
              <span className="text-sm">
                {label(key)}
                {isGlobalRow(key) && <span className="ml-1 text-xs opacity-60">({t("settings.hotkeys.global")})</span>}
              </span>
              <div className="flex items-center gap-1">
                <button
                  type="button"
                  className={`glass-btn min-w-[120px] px-2 py-1 font-mono text-xs ${ROW_CLASS[state]}`}
                  disabled={state === "disabled"}
                  onClick={() => setRecording(recording === key ? null : key)}
                >
                  {state === "recording"
                    ? t("settings.hotkeys.pressShortcut")
                    : value
                      ? formatHotkey(value)
                      : t("settings.hotkeys.notSet")}
                </button>
                {value !== "" && state !== "disabled" && (
                  <button
                    type="button"
                    className="glass-btn h-6 w-6 text-xs"
                    title={t("settings.hotkeys.clearShortcut")}
                    aria-label={t("settings.hotkeys.clearShortcut")}
                    onClick={() => clear(key)}
                  >
                    ×
                  </button>
                )}
              </div>
            </div>
            {state === "disabled" && <p className="text-xs opacity-70">{t("settings.hotkeys.markupUnavailable")}</p>}
            {state === "unavailable" && <p className="text-xs text-red-500">{t("settings.hotkeys.unavailable")}</p>}
            {state === "conflicting" && (
              <p className="text-xs text-yellow-600 dark:text-yellow-400">
                {t("settings.hotkeys.conflictsWith", { conflicts: conflicts.map(label).join(", ") })}
              </p>
            )}
          </div>
        );
      })}
      <p className="text-xs opacity-60">{t("settings.hotkeys.hint")}</p>
    </SettingsSection>
  );
}

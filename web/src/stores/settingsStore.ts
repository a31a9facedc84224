// The user's application settings, persisted as "quorvane-settings". The
// actions push what the core must follow (shortcuts, PrintScreen,
// start-minimized) and keep the AI API key in the credential storage, never in
// local storage.
import { create, type StoreApi, type UseBoundStore } from "zustand";
import { persist } from "zustand/middleware";
import i18n, { changeLanguage } from "../i18n";
import type { LanguageCode } from "../i18n/languages";
import { SETTINGS_STORAGE_KEY } from "../i18n/startLanguage";
import { bridge, errorText, hasBridge, invoke } from "../native";
import * as shortcutCommands from "../shortcuts/coreCommands";
import { refusalsByRow } from "../shortcuts/coreCommands";
import { setToastPreferencesSource, toast } from "../ui/toast";
import {
  browserLanguageTag,
  clampNumber,
  createDefaultSettings,
  defaultsContext,
  isCaptureHotkeyKey,
  type AiProviderSettings,
  type AppSettings,
  type CaptureHotkeyKey,
  type DefaultsContext,
  type HotkeyKey,
  type HotkeyMap,
} from "./settings/defaults";
import { isValidHotkey, sameShortcut } from "./settings/hotkeyCheck";
import { mergeSettings } from "./settings/merge";
import { migrateSettings, SETTINGS_VERSION } from "./settings/migrate";
import { pageLocalStorage, settingsStorage, type StorageLike } from "./settings/persistence";

export * from "./settings/defaults";
export { isValidHotkey, normalizeHotkey, sameShortcut, hotkeyMeaning } from "./settings/hotkeyCheck";
export { migrateSettings, SETTINGS_VERSION } from "./settings/migrate";
export { mergeSettings } from "./settings/merge";
export const SETTINGS_KEY = SETTINGS_STORAGE_KEY;

export interface SettingsActions {
  setPrintScreenEnabled: (on: boolean) => void;
  setPrintScreenAction: (value: AppSettings["printScreenAction"]) => void;
  /** False when the text is no valid accelerator or another entry already means the same shortcut. */
  setHotkey: (key: HotkeyKey, text: string) => boolean;
  setStartMinimized: (on: boolean) => void;
  setCloseToTray: (on: boolean) => void;
  setShowNotifications: (on: boolean) => void;
  setCloseAfterCopy: (on: boolean) => void;
  setToastDuration: (seconds: number) => void;
  setAlwaysOnTop: (on: boolean) => void;
  setAutoCopyScreen: (on: boolean) => void;
  setAutoCopyRegion: (on: boolean) => void;
  setAutoCopyWindow: (on: boolean) => void;
  setCaptureDelay: (value: AppSettings["captureDelay"]) => void;
  setFullscreenCaptureMode: (value: AppSettings["fullscreenCaptureMode"]) => void;
  setRegionSelectionMode: (value: AppSettings["regionSelectionMode"]) => void;
  setSaveLocation: (value: AppSettings["saveLocation"]) => void;
  setCustomSavePath: (value: string | null) => void;
  setTheme: (value: AppSettings["theme"]) => void;
  setLanguage: (code: LanguageCode) => void;
  setGifFps: (fps: number) => void;
  setGifMaxSeconds: (seconds: number) => void;
  setTranslationTargetLanguage: (code: string) => void;
  setTranslationProvider: (value: AppSettings["translationProvider"]) => void;
  setAiProvider: (patch: Partial<AiProviderSettings>) => void;
  resetToDefaults: () => void;
  /** Records the core's reply to update_shortcuts as the refusal of each row. */
  setShortcutRefusals: (reply: readonly string[]) => void;
}

export interface SettingsRuntime {
  /** The core's refusal of each capture row from its last reply (not persisted). */
  shortcutRefusals: Partial<Record<CaptureHotkeyKey, string>>;
}

export type SettingsState = AppSettings & SettingsRuntime & SettingsActions;

/** What the store sends to the core; tests put a recorder in its place. */
export interface SettingsCore {
  updateShortcuts: (hotkeys: HotkeyMap) => Promise<string[]>;
  updateTrayShortcuts: (hotkeys: HotkeyMap) => Promise<void>;
  setPrintScreenEnabled: (enabled: boolean) => Promise<void>;
  setStartMinimized: (value: boolean) => Promise<void>;
  /** Keys are kept per AI preset, so one service's key never goes to another. */
  saveApiKey: (key: string, preset: string) => Promise<void>;
  readApiKey: (preset: string) => Promise<string | null>;
  deleteApiKey: (preset: string) => Promise<void>;
  /** Tells the user that the API key could not be kept. */
  reportApiKeyFailure: (error: unknown) => void;
}

export const nativeSettingsCore: SettingsCore = {
  updateShortcuts: shortcutCommands.updateShortcuts,
  updateTrayShortcuts: shortcutCommands.updateTrayShortcuts,
  setPrintScreenEnabled: shortcutCommands.setPrintScreenEnabled,
  setStartMinimized: shortcutCommands.setStartMinimized,
  saveApiKey: (apiKey, preset) => invoke<void>("save_ai_api_key", { apiKey, preset }),
  readApiKey: (preset) => invoke<string | null>("read_ai_api_key", { preset }),
  deleteApiKey: (preset) => invoke<void>("delete_ai_api_key", { preset }),
  reportApiKeyFailure: (error) => toast.error(i18n.t("messages:apiKeySaveFailed"), errorText(error)),
};

export interface SettingsStoreOptions {
  storage?: () => StorageLike | null;
  browserTag?: string | null;
  core?: SettingsCore;
}

function windowLabel(): string | null {
  try {
    return hasBridge() ? bridge().label : null;
  } catch {
    return null;
  }
}

/** The presets whose keys a reset removes. */
const AI_PRESET_KEYS = ["openai", "groq", "together", "openrouter", "deepseek", "ollama", "lmstudio", "custom"] as const;

const log = (message: string, error: unknown) => console.error(`[Settings] ${message}`, error);

export function createSettingsStore(options: SettingsStoreOptions = {}): UseBoundStore<StoreApi<SettingsState>> {
  const core = options.core ?? nativeSettingsCore;
  const ctx: DefaultsContext = defaultsContext(
    options.browserTag !== undefined ? options.browserTag : browserLanguageTag(),
  );
  const defaults = createDefaultSettings(ctx);
  const storage = settingsStorage(options.storage ?? pageLocalStorage);

  const saveApiKey = (key: string, preset: string) => {
    const done = key === "" ? core.deleteApiKey(preset) : core.saveApiKey(key, preset);
    done.catch((e) => {
      log("Failed to save the API key:", errorText(e));
      core.reportApiKeyFailure(e);
    });
  };

  const store = create<SettingsState>()(
    persist(
      (set, get) => {
        // Pushes a row map and records what the core refused; a refused row
        // that still holds the refused text goes back to what it held before.
        const pushHotkeys = (hotkeys: HotkeyMap, changed?: { key: CaptureHotkeyKey; previous: string }) => {
          core
            .updateShortcuts(hotkeys)
            .then((reply) => {
              get().setShortcutRefusals(reply);
              if (!changed) return;
              const refusal = get().shortcutRefusals[changed.key];
              const current = get().hotkeys;
              if (refusal === undefined || current[changed.key] !== hotkeys[changed.key]) return;
              const restored = { ...current, [changed.key]: changed.previous };
              set({ hotkeys: restored, shortcutRefusals: { ...get().shortcutRefusals, [changed.key]: refusal } });
              void core.updateShortcuts(restored).catch((e) => log("Failed to update shortcuts:", e));
              void core.updateTrayShortcuts(restored).catch((e) => log("Failed to update tray shortcuts:", e));
            })
            .catch((e) => log("Failed to update shortcuts:", e));
          core.updateTrayShortcuts(hotkeys).catch((e) => log("Failed to update tray shortcuts:", e));
        };

        return {
          ...defaults,
          shortcutRefusals: {},
          setPrintScreenEnabled: (on) => {
            set({ printScreenEnabled: on });
            core.setPrintScreenEnabled(on).catch((e) => log("Failed to set PrintScreen:", e));
          },
          setPrintScreenAction: (value) => set({ printScreenAction: value }),
          setHotkey: (key, text) => {
            if (text !== "" && !isValidHotkey(text)) return false;
            const current = get().hotkeys;
            if (text !== "") {
              for (const [other, value] of Object.entries(current)) {
                if (other === key || typeof value !== "string" || value === "") continue;
                if (sameShortcut(value, text)) {
                  console.warn(`Hotkey ${text} already used by ${other}`);
                  return false;
                }
              }
            }
            const previous = current[key];
            const hotkeys = { ...current, [key]: text };
            const refusals = { ...get().shortcutRefusals };
            if (isCaptureHotkeyKey(key)) delete refusals[key];
            set({ hotkeys, shortcutRefusals: refusals });
            if (isCaptureHotkeyKey(key)) pushHotkeys(hotkeys, { key, previous });
            return true;
          },
          setStartMinimized: (on) => {
            set({ startMinimized: on });
            core.setStartMinimized(on).catch((e) => log("Failed to set start minimized:", e));
          },
          setCloseToTray: (on) => set({ closeToTray: on }),
          setShowNotifications: (on) => set({ showNotifications: on }),
          setCloseAfterCopy: (on) => set({ closeAfterCopy: on }),
          setToastDuration: (seconds) => set({ toastDuration: clampNumber(seconds, 2, 10, 5) }),
          setAlwaysOnTop: (on) => set({ alwaysOnTop: on }),
          setAutoCopyScreen: (on) => set({ autoCopyScreen: on }),
          setAutoCopyRegion: (on) => set({ autoCopyRegion: on }),
          setAutoCopyWindow: (on) => set({ autoCopyWindow: on }),
          setCaptureDelay: (value) => set({ captureDelay: value }),
          setFullscreenCaptureMode: (value) => set({ fullscreenCaptureMode: value }),
          setRegionSelectionMode: (value) => set({ regionSelectionMode: value }),
          setSaveLocation: (value) => set({ saveLocation: value }),
          setCustomSavePath: (value) => set({ customSavePath: value }),
          setTheme: (value) => set({ theme: value }),
          setLanguage: (code) => {
            void changeLanguage(code);
            set({ language: code });
          },
          setGifFps: (fps) => set({ gifFps: clampNumber(fps, 1, 20, 10) }),
          setGifMaxSeconds: (seconds) => set({ gifMaxSeconds: clampNumber(seconds, 1, 30, 10) }),
          setTranslationTargetLanguage: (code) => set({ translationTargetLanguage: code }),
          setTranslationProvider: (value) => set({ translationProvider: value }),
          setAiProvider: (patch) => {
            const before = get().aiProvider;
            const aiProvider = { ...before, ...patch };
            if (aiProvider.preset !== before.preset && patch.apiKey === undefined) {
              // Another preset shows its own key, read from the credential storage.
              aiProvider.apiKey = "";
              set({ aiProvider });
              readPresetKey(aiProvider.preset);
              return;
            }
            set({ aiProvider });
            if (aiProvider.apiKey !== before.apiKey) saveApiKey(aiProvider.apiKey, aiProvider.preset);
          },
          resetToDefaults: () => {
            const fresh = createDefaultSettings(ctx);
            set({ ...fresh, shortcutRefusals: {} });
            core.setPrintScreenEnabled(false).catch((e) => log("Failed to set PrintScreen:", e));
            pushHotkeys(fresh.hotkeys);
            core.setStartMinimized(false).catch((e) => log("Failed to set start minimized:", e));
            for (const preset of AI_PRESET_KEYS) saveApiKey("", preset);
          },
          setShortcutRefusals: (reply) => set({ shortcutRefusals: refusalsByRow(reply) }),
        };
      },
      {
        name: SETTINGS_STORAGE_KEY,
        version: SETTINGS_VERSION,
        storage,
        partialize: (state) =>
          Object.fromEntries(Object.keys(defaults).map((k) => [k, state[k as keyof AppSettings]])) as unknown as AppSettings,
        migrate: (state, version) => {
          return migrateSettings(state, version, ctx) as AppSettings;
        },
        merge: (stored, current) => mergeSettings(stored, current, ctx),
      },
    ),
  );

  // A preset's key arrives later; it is shown only while that preset is still
  // chosen and no key has been typed meanwhile.
  function readPresetKey(preset: string) {
    core
      .readApiKey(preset)
      .then((key) => {
        const now = store.getState().aiProvider;
        if (!key || now.preset !== preset || now.apiKey !== "") return;
        storage.withoutWrites(() => store.setState((s) => ({ aiProvider: { ...s.aiProvider, apiKey: key } })));
      })
      .catch((e) => log("Failed to read the API key:", errorText(e)));
  }

  // Hydration with a synchronous storage has finished here. The main window
  // keeps the key; the translation popup only reads it, for its own requests.
  const label = windowLabel();
  if (options.core || label === "main") loadApiKey(store, core, log, readPresetKey);
  else if (label === "translation-popup") readPresetKey(store.getState().aiProvider.preset);
  return store;
}

/**
 * A key found in the record (written before keys moved out of it) goes to the
 * credential storage and out of the record; otherwise the stored key is read
 * into the state, which writes nothing.
 */
function loadApiKey(
  store: UseBoundStore<StoreApi<SettingsState>>,
  core: SettingsCore,
  logError: (message: string, error: unknown) => void,
  readPresetKey: (preset: string) => void,
): void {
  const { apiKey: inRecord, preset } = store.getState().aiProvider;
  if (inRecord !== "") {
    core.saveApiKey(inRecord, preset).catch((e) => {
      logError("Failed to save the API key:", errorText(e));
      core.reportApiKeyFailure(e);
    });
    store.setState({}); // writes the record once more, now without the key
    return;
  }
  readPresetKey(preset);
}

export const useSettingsStore = createSettingsStore();
setToastPreferencesSource(() => useSettingsStore.getState());

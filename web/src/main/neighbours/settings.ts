// The settings as the main page reads them: through the settings store, at
// the moment of use.
import { useSettingsStore, type SettingsState } from "../../stores/settingsStore";

export { SETTINGS_KEY } from "../../stores/settingsStore";
export type MainPageSettings = SettingsState;

export function getSettings(): SettingsState {
  return useSettingsStore.getState();
}

export function useSettings<T>(select: (s: SettingsState) => T): T {
  return useSettingsStore(select);
}

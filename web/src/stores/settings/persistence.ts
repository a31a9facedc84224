// Local storage for the settings record. Writes can be held back (the API key
// read at load must not store anything), a failing storage only warns, and the
// API key is never part of what is written.
import type { PersistStorage, StorageValue } from "zustand/middleware";
import type { AppSettings } from "./defaults";

export type StorageLike = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export interface SettingsStorage extends PersistStorage<AppSettings> {
  /** Runs fn without writing anything. */
  withoutWrites(fn: () => void): void;
}

/** The record as stored: every field, with the API key replaced by the empty text. */
export function withoutApiKey(state: AppSettings): AppSettings {
  return { ...state, aiProvider: { ...state.aiProvider, apiKey: "" } };
}

export function settingsStorage(storage: () => StorageLike | null): SettingsStorage {
  let held = 0;
  return {
    getItem(name) {
      const raw = storage()?.getItem(name) ?? null;
      if (raw === null) return null;
      // Not JSON: the load fails and the defaults stay, as with nothing stored.
      const value = JSON.parse(raw) as Partial<StorageValue<AppSettings>> | null;
      if (!value || typeof value !== "object") return null;
      return value as StorageValue<AppSettings>;
    },
    setItem(name, value) {
      if (held > 0) return;
      try {
        const target = storage();
        if (!target) throw new Error("local storage is unavailable");
        target.setItem(name, JSON.stringify({ state: withoutApiKey(value.state), version: value.version }));
      } catch (e) {
        console.warn(`[Settings] Unable to update item '${name}':`, e);
      }
    },
    removeItem(name) {
      try {
        storage()?.removeItem(name);
      } catch {
        // nothing stored to lose
      }
    },
    withoutWrites(fn) {
      held += 1;
      try {
        fn();
      } finally {
        held -= 1;
      }
    },
  };
}

export function pageLocalStorage(): StorageLike | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

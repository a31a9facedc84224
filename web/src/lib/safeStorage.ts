import type { PersistStorage, StorageValue } from "zustand/middleware";

/**
 * Local storage for persisted stores that never throws. A value that is not
 * JSON reads as nothing stored; an envelope without a numeric version reads as
 * `missingVersion` (0 unless the store says otherwise), so the store's
 * migration repairs it instead of dropping it.
 */
export function safeJsonStorage<S>(missingVersion = 0): PersistStorage<S> {
  return {
    getItem: (name) => {
      try {
        const raw = localStorage.getItem(name);
        if (raw === null) return null;
        const value = JSON.parse(raw) as Partial<StorageValue<S>> | null;
        if (!value || typeof value !== "object") return null;
        const state = value.state && typeof value.state === "object" ? value.state : ({} as S);
        return { state: state as S, version: typeof value.version === "number" ? value.version : missingVersion };
      } catch {
        return null;
      }
    },
    setItem: (name, value) => {
      try {
        localStorage.setItem(name, JSON.stringify(value));
      } catch {
        // storage full or unavailable: the values just do not survive
      }
    },
    removeItem: (name) => {
      try {
        localStorage.removeItem(name);
      } catch {
        // nothing to do
      }
    },
  };
}

export function readJsonKey<T>(key: string, fallback: T, accept: (v: unknown) => v is T): T {
  try {
    const raw = localStorage.getItem(key);
    if (raw === null) return fallback;
    const value: unknown = JSON.parse(raw);
    return accept(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

export function readTextKey(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeKey(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // storage unavailable: the choice is kept for this session only
  }
}

export function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

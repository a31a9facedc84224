import { create } from "zustand";
import { persist } from "zustand/middleware";
import { safeJsonStorage } from "../lib/safeStorage";

export interface UploadSettings {
  enabled: boolean;
  copyLinkAfterUpload: boolean;
  autoUpload: boolean;
  showInThumbnail: boolean;
}

export interface UploadState extends UploadSettings {
  /** An upload of this page runs; never stored. */
  isUploading: boolean;
  setEnabled: (flag: boolean) => void;
  setCopyLinkAfterUpload: (flag: boolean) => void;
  setAutoUpload: (flag: boolean) => void;
  setShowInThumbnail: (flag: boolean) => void;
  startUploading: () => void;
  finishUploading: () => void;
}

export const UPLOAD_STORE_KEY = "quorvane-upload";
export const UPLOAD_STORE_VERSION = 2;

export const defaultUploadSettings: UploadSettings = {
  enabled: false,
  copyLinkAfterUpload: true,
  autoUpload: false,
  showInThumbnail: true,
};

const SETTING_KEYS = ["enabled", "copyLinkAfterUpload", "autoUpload", "showInThumbnail"] as const;

function settingsOf(state: UploadSettings): UploadSettings {
  return {
    enabled: state.enabled,
    copyLinkAfterUpload: state.copyLinkAfterUpload,
    autoUpload: state.autoUpload,
    showInThumbnail: state.showInThumbnail,
  };
}

/**
 * A stored value of another version: each field keeps its stored value or
 * falls back to its default; before version 2 automatic upload did not exist
 * as a choice, so it starts off.
 */
export function migrateUploadSettings(stored: unknown, version: number): UploadSettings {
  const source = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
  const next = { ...defaultUploadSettings };
  for (const key of SETTING_KEYS) {
    const value = source[key];
    if (typeof value === "boolean") next[key] = value;
  }
  if (version < 2) next.autoUpload = false;
  return next;
}

/** Lays the stored flags over the current state; a value of the wrong type is ignored. */
function mergeStored(stored: unknown, current: UploadState): UploadState {
  if (!stored || typeof stored !== "object") return current;
  const next = { ...current };
  for (const key of SETTING_KEYS) {
    const value = (stored as Record<string, unknown>)[key];
    if (typeof value === "boolean") next[key] = value;
  }
  return next;
}

// A stored value without a numeric version counts as another version.
const uploadStorage = safeJsonStorage<UploadSettings>(-1);

export const useUploadStore = create<UploadState>()(
  persist(
    (set) => ({
      ...defaultUploadSettings,
      isUploading: false,
      setEnabled: (flag) => set({ enabled: flag }),
      setCopyLinkAfterUpload: (flag) => set({ copyLinkAfterUpload: flag }),
      setAutoUpload: (flag) => set({ autoUpload: flag }),
      setShowInThumbnail: (flag) => set({ showInThumbnail: flag }),
      startUploading: () => set({ isUploading: true }),
      finishUploading: () => set({ isUploading: false }),
    }),
    {
      name: UPLOAD_STORE_KEY,
      version: UPLOAD_STORE_VERSION,
      storage: uploadStorage,
      partialize: (state) => settingsOf(state),
      migrate: (stored, version) => migrateUploadSettings(stored, version),
      merge: (stored, current) => mergeStored(stored, current),
    },
  ),
);

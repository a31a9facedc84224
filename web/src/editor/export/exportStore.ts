import { create } from "zustand";
import { persist } from "zustand/middleware";
import { isRecord, safeJsonStorage } from "../../lib/safeStorage";

export type ExportFormat = "png" | "jpeg" | "webp" | "gif";
export type ExportOperation = "idle" | "clipboard" | "quickSave" | "saveAs";

export interface ExportFields {
  format: ExportFormat;
  quality: number;
  pixelRatio: number;
  outputAspectRatio: string;
  autoName: boolean;
  filenameTemplate: string;
  exportCounter: number;
  lastSavePath: string | null;
  isExporting: boolean;
  exportOperation: ExportOperation;
  selectedSocialPresetId: string | null;
}

export interface ExportActions {
  setFormat: (f: ExportFormat) => void;
  setQuality: (q: number) => void;
  setPixelRatio: (r: number) => void;
  setOutputAspectRatio: (id: string) => void;
  setSelectedSocialPresetId: (id: string | null) => void;
  setAutoName: (on: boolean) => void;
  setFilenameTemplate: (t: string) => void;
  incrementCounter: () => void;
  resetCounter: () => void;
  setLastSavePath: (p: string | null) => void;
  startExport: (op: Exclude<ExportOperation, "idle">) => void;
  finishExport: () => void;
}

export type ExportState = ExportFields & ExportActions;

export const EXPORT_SETTINGS_KEY = "quorvane-export-settings";
export const EXPORT_SETTINGS_VERSION = 1;
export const DEFAULT_FILENAME_TEMPLATE = "{name}_{timestamp}";

const PERSISTED = ["format", "quality", "pixelRatio", "outputAspectRatio", "autoName", "filenameTemplate", "exportCounter", "lastSavePath"] as const;
type PersistedExport = Pick<ExportFields, (typeof PERSISTED)[number]>;

export const initialExportFields: ExportFields = {
  format: "png",
  quality: 0.9,
  pixelRatio: 1,
  outputAspectRatio: "auto",
  autoName: true,
  filenameTemplate: DEFAULT_FILENAME_TEMPLATE,
  exportCounter: 0,
  lastSavePath: null,
  isExporting: false,
  exportOperation: "idle",
  selectedSocialPresetId: null,
};

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function migrateExportSettings(stored: unknown, version: number): unknown {
  if (!isRecord(stored)) return stored;
  if (version < 1) return { ...stored, filenameTemplate: DEFAULT_FILENAME_TEMPLATE, exportCounter: 0 };
  return stored;
}

/** Stored fields of the right type win over the defaults; anything else is ignored. */
export function mergeExportSettings<T extends ExportFields>(stored: unknown, current: T): T {
  if (!isRecord(stored)) return current;
  const next = { ...current } as T & Record<string, unknown>;
  for (const key of PERSISTED) {
    const value = stored[key];
    const expected = initialExportFields[key];
    if (key === "lastSavePath" ? value === null || typeof value === "string" : value !== undefined && typeof value === typeof expected) {
      (next as Record<string, unknown>)[key] = value;
    }
  }
  return next;
}

export const useExportStore = create<ExportState>()(
  persist(
    (set) => ({
      ...initialExportFields,
      setFormat: (format) => set({ format }),
      setQuality: (q) => set({ quality: clamp(q, 0.1, 1) }),
      setPixelRatio: (r) => set({ pixelRatio: clamp(r, 1, 3) }),
      setOutputAspectRatio: (id) => set({ outputAspectRatio: id, selectedSocialPresetId: null }),
      setSelectedSocialPresetId: (id) => set({ selectedSocialPresetId: id }),
      setAutoName: (autoName) => set({ autoName }),
      setFilenameTemplate: (filenameTemplate) => set({ filenameTemplate }),
      incrementCounter: () => set((s) => ({ exportCounter: s.exportCounter + 1 })),
      resetCounter: () => set({ exportCounter: 0 }),
      setLastSavePath: (lastSavePath) => set({ lastSavePath }),
      startExport: (exportOperation) => set({ isExporting: true, exportOperation }),
      finishExport: () => set({ isExporting: false, exportOperation: "idle" }),
    }),
    {
      name: EXPORT_SETTINGS_KEY,
      version: EXPORT_SETTINGS_VERSION,
      storage: safeJsonStorage<PersistedExport>(),
      partialize: (s): PersistedExport => Object.fromEntries(PERSISTED.map((k) => [k, s[k]])) as PersistedExport,
      migrate: (stored, version) => migrateExportSettings(stored, version) as PersistedExport,
      merge: (stored, current) => mergeExportSettings(stored, current),
    },
  ),
);

import { create } from "zustand";

export const MAX_BATCH_ITEMS = 50;

export type BatchItemStatus = "pending" | "processing" | "complete" | "error" | "cancelled";

export interface BatchItem {
  id: string;
  file: File;
  fileName: string;
  fileSize: number;
  status: BatchItemStatus;
  progress: number;
  previewUrl?: string;
  error?: string;
}

interface BatchState {
  isOpen: boolean;
  items: BatchItem[];
  outputDir: string | null;
  isExporting: boolean;
  completedCount: number;
  errorCount: number;
  cancelRequested: boolean;
  open: () => void;
  close: () => void;
  addFiles: (files: readonly File[]) => number;
  removeItem: (id: string) => void;
  clearItems: () => void;
  setOutputDir: (dir: string | null) => void;
  updateItemStatus: (id: string, changes: Partial<Omit<BatchItem, "id" | "file">>) => void;
  requestCancel: () => void;
  startRun: () => void;
  finishRun: () => void;
  countResult: (ok: boolean) => void;
}

const newId = () =>
  typeof crypto !== "undefined" && typeof crypto.randomUUID === "function" ? crypto.randomUUID() : `batch-${Date.now()}-${Math.random().toString(16).slice(2)}`;

function preview(file: File): string | undefined {
  try {
    return URL.createObjectURL(file);
  } catch {
    return undefined;
  }
}

function revoke(items: readonly BatchItem[]) {
  for (const item of items) if (item.previewUrl) URL.revokeObjectURL(item.previewUrl);
}

/** The batch queue and the state of its run; lives as long as the page. */
export const useBatchExportStore = create<BatchState>()((set, get) => ({
  isOpen: false,
  items: [],
  outputDir: null,
  isExporting: false,
  completedCount: 0,
  errorCount: 0,
  cancelRequested: false,

  open: () => set({ isOpen: true }),
  close: () => {
    revoke(get().items);
    set((s) => ({ isOpen: false, items: s.items.map(({ previewUrl: _dropped, ...rest }) => rest) }));
  },
  addFiles: (files) => {
    const s = get();
    if (s.isExporting || files.length === 0) return 0;
    const room = Math.max(0, MAX_BATCH_ITEMS - s.items.length);
    const added = files.slice(0, room).map(
      (file): BatchItem => ({ id: newId(), file, fileName: file.name, fileSize: file.size, status: "pending", progress: 0, previewUrl: preview(file) }),
    );
    set({ items: [...s.items, ...added] });
    return added.length;
  },
  removeItem: (id) => {
    if (get().isExporting) return;
    revoke(get().items.filter((i) => i.id === id));
    set((s) => ({ items: s.items.filter((i) => i.id !== id) }));
  },
  clearItems: () => {
    if (get().isExporting) return;
    revoke(get().items);
    set({ items: [] });
  },
  setOutputDir: (outputDir) => set({ outputDir }),
  updateItemStatus: (id, changes) => set((s) => ({ items: s.items.map((i) => (i.id === id ? { ...i, ...changes } : i)) })),
  requestCancel: () => set({ cancelRequested: true }),
  startRun: () =>
    set((s) => ({
      items: s.items.map(({ error: _cleared, ...i }) => ({ ...i, status: "pending" as const, progress: 0 })),
      completedCount: 0,
      errorCount: 0,
      cancelRequested: false,
      isExporting: true,
    })),
  finishRun: () => set({ isExporting: false, cancelRequested: false }),
  countResult: (ok) => set((s) => (ok ? { completedCount: s.completedCount + 1 } : { errorCount: s.errorCount + 1 })),
}));

import { create } from "zustand";
import type { Annotation } from "../document/annotationTypes";

/** A PNG of the screenshot with its size; bytes null when there was none. */
export interface ImageSnapshot {
  /** Shared and never written to: a step holds the same array as the store it came from. */
  imageBytes: Uint8Array | null;
  originalWidth: number;
  originalHeight: number;
}

export interface HistoryStep {
  annotations: readonly Annotation[];
  image?: ImageSnapshot;
}

export const MAX_HISTORY = 50;
export const MAX_IMAGE_SNAPSHOTS = 5;
export const HISTORY_DEBOUNCE_MS = 300;

interface HistoryState {
  past: HistoryStep[];
  future: HistoryStep[];
  maxHistory: number;
  pushState: (step: HistoryStep) => void;
  undo: () => HistoryStep | null;
  redo: () => HistoryStep | null;
  canUndo: () => boolean;
  canRedo: () => boolean;
  clear: () => void;
  /** For undo and redo of the annotation store only: no limits beyond the image rule, other list untouched. */
  pushFuture: (step: HistoryStep) => void;
  pushPast: (step: HistoryStep) => void;
}

/** Keeps the image of the newest few image-bearing steps only; older ones keep their annotations. */
function limitImages(steps: HistoryStep[]): HistoryStep[] {
  let seen = 0;
  let changed = false;
  const out = steps.slice();
  for (let i = out.length - 1; i >= 0; i--) {
    if (!out[i].image) continue;
    seen += 1;
    if (seen > MAX_IMAGE_SNAPSHOTS) {
      out[i] = { annotations: out[i].annotations };
      changed = true;
    }
  }
  return changed ? out : steps;
}

export const useHistoryStore = create<HistoryState>()((set, get) => ({
  past: [],
  future: [],
  maxHistory: MAX_HISTORY,
  pushState: (step) => {
    let past = [...get().past, step];
    if (past.length > MAX_HISTORY) past = past.slice(1);
    if (step.image) past = limitImages(past);
    set({ past, future: [] });
  },
  undo: () => {
    const { past } = get();
    if (past.length === 0) return null;
    const step = past[past.length - 1];
    set({ past: past.slice(0, -1) });
    return step;
  },
  redo: () => {
    const { future } = get();
    if (future.length === 0) return null;
    const step = future[future.length - 1];
    set({ future: future.slice(0, -1) });
    return step;
  },
  canUndo: () => get().past.length > 0,
  canRedo: () => get().future.length > 0,
  clear: () => set({ past: [], future: [] }),
  pushFuture: (step) => {
    const future = [...get().future, step];
    set({ future: step.image ? limitImages(future) : future });
  },
  pushPast: (step) => {
    const past = [...get().past, step];
    set({ past: step.image ? limitImages(past) : past });
  },
}));

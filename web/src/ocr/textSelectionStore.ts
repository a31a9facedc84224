// The recognised words of the editor's image and the user's selection among
// them. Not persisted: words belong to one image.
import { create } from "zustand";
import { sortByReadingOrder } from "./readingOrder";
import type { OcrEngine, OcrWord } from "./types";

export interface Point {
  x: number;
  y: number;
}

export interface TextSelectionState {
  words: OcrWord[];
  isScanning: boolean;
  scanError: string | null;
  engine: OcrEngine | null;
  isTextSelectMode: boolean;
  selectedWordIds: Set<string>;
  hoveredWordId: string | null;
  anchorWordId: string | null;
  isDragging: boolean;
  dragStart: Point | null;

  setWords: (words: OcrWord[], engine?: OcrEngine | null) => void;
  clearWords: () => void;
  setScanning: (on: boolean) => void;
  setScanError: (error: string | null) => void;
  setEngine: (engine: OcrEngine | null) => void;
  enableTextSelectMode: () => void;
  disableTextSelectMode: () => void;
  toggleTextSelectMode: () => void;
  setHoveredWord: (id: string | null) => void;
  selectWord: (id: string) => void;
  setAnchorWord: (id: string | null) => void;
  addToSelection: (id: string) => void;
  removeFromSelection: (id: string) => void;
  selectRange: (fromId: string, toId: string) => void;
  selectWordRange: (ids: Iterable<string>) => void;
  clearSelection: () => void;
  setDragging: (on: boolean) => void;
  setDragStart: (point: Point | null) => void;
  getSelectedText: () => string;
  getSelectedWords: () => OcrWord[];
}

const modeOff = {
  isTextSelectMode: false,
  selectedWordIds: new Set<string>(),
  hoveredWordId: null,
  anchorWordId: null,
  isDragging: false,
  dragStart: null,
};

export const useTextSelectionStore = create<TextSelectionState>()((set, get) => ({
  words: [],
  isScanning: false,
  scanError: null,
  engine: null,
  ...modeOff,

  setWords: (words, engine) => set({ words, engine: engine ?? null, scanError: null }),
  clearWords: () => set({ words: [], selectedWordIds: new Set(), hoveredWordId: null, anchorWordId: null, engine: null }),
  setScanning: (isScanning) => set({ isScanning }),
  setScanError: (scanError) => set({ scanError }),
  setEngine: (engine) => set({ engine }),
  enableTextSelectMode: () => set({ isTextSelectMode: true }),
  disableTextSelectMode: () => set({ ...modeOff, selectedWordIds: new Set() }),
  toggleTextSelectMode: () => (get().isTextSelectMode ? get().disableTextSelectMode() : get().enableTextSelectMode()),
  setHoveredWord: (hoveredWordId) => set({ hoveredWordId }),
  selectWord: (id) => set({ selectedWordIds: new Set([id]), anchorWordId: id }),
  setAnchorWord: (anchorWordId) => set({ anchorWordId }),
  addToSelection: (id) => set((s) => ({ selectedWordIds: new Set(s.selectedWordIds).add(id) })),
  removeFromSelection: (id) =>
    set((s) => {
      const next = new Set(s.selectedWordIds);
      next.delete(id);
      return { selectedWordIds: next };
    }),
  selectRange: (fromId, toId) => {
    const ordered = sortByReadingOrder(get().words);
    const a = ordered.findIndex((w) => w.id === fromId);
    const b = ordered.findIndex((w) => w.id === toId);
    if (a < 0 || b < 0) return;
    const [lo, hi] = a <= b ? [a, b] : [b, a];
    set({ selectedWordIds: new Set(ordered.slice(lo, hi + 1).map((w) => w.id)) });
  },
  selectWordRange: (ids) => set({ selectedWordIds: new Set(ids) }),
  clearSelection: () => set({ selectedWordIds: new Set(), anchorWordId: null }),
  setDragging: (isDragging) => set({ isDragging }),
  setDragStart: (dragStart) => set({ dragStart }),
  getSelectedText: () => {
    const { words, selectedWordIds } = get();
    return sortByReadingOrder(words.filter((w) => selectedWordIds.has(w.id)))
      .map((w) => w.text)
      .join(" ");
  },
  getSelectedWords: () => get().words.filter((w) => get().selectedWordIds.has(w.id)),
}));

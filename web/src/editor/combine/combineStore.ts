import { create } from "zustand";

export const MAX_COMBINE_ITEMS = 12;

export type CombineLayout = "auto" | "horizontal" | "vertical";

export interface CombineItem {
  id: string;
  bytes: Uint8Array;
  width: number;
  height: number;
  label: string;
}

interface CombineState {
  items: CombineItem[];
  layout: CombineLayout;
  addItem: (item: { bytes: Uint8Array; width: number; height: number; label?: string }) => string;
  removeItem: (id: string) => void;
  clearItems: () => void;
  setLayout: (layout: CombineLayout) => void;
}

function newCombineId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `combine-${Date.now()}-${Math.floor(Math.random() * 0xffffffff).toString(16)}`;
}

/** Screenshots collected one after another, kept while other images come and go. */
export const useCombineStore = create<CombineState>()((set, get) => ({
  items: [],
  layout: "auto",
  addItem: ({ bytes, width, height, label }) => {
    const { items } = get();
    if (items.length >= MAX_COMBINE_ITEMS) return "";
    const id = newCombineId();
    // A copy: the editor may reuse or drop its own buffer.
    const item = { id, bytes: bytes.slice(), width, height, label: label || `Shot ${items.length + 1}` };
    set({ items: [...items, item] });
    return id;
  },
  removeItem: (id) => set((s) => ({ items: s.items.filter((i) => i.id !== id) })),
  clearItems: () => set({ items: [] }),
  setLayout: (layout) => set({ layout }),
}));

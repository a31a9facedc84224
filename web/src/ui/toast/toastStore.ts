import { nanoid } from "nanoid";
import { create } from "zustand";

export type ToastType = "success" | "error" | "info" | "loading" | "progress";

export interface Toast {
  id: string;
  type: ToastType;
  title: string;
  message?: string;
  /** 0..100; a bar is drawn while present. */
  progress?: number;
  filePath?: string;
  linkUrl?: string;
  linkLabel?: string;
  /** Milliseconds; 0 or null stays until dismissed; absent means 5000. */
  duration?: number | null;
}

export type ToastInput = Omit<Toast, "id"> & { id?: string };

interface ToastState {
  toasts: Toast[];
  addToast: (toast: ToastInput) => string;
  upsertToast: (toast: ToastInput) => string;
  removeToast: (id: string) => void;
  clearToasts: () => void;
}

export const useToastStore = create<ToastState>()((set, get) => ({
  toasts: [],
  addToast: (input) => {
    const id = input.id ?? nanoid();
    set((s) => ({ toasts: [...s.toasts, { ...input, id }] }));
    return id;
  },
  upsertToast: (input) => {
    const id = input.id ?? nanoid();
    if (!get().toasts.some((t) => t.id === id)) return get().addToast({ ...input, id });
    // Only the fields the caller gave replace the old ones; null is a value.
    const given = Object.fromEntries(Object.entries(input).filter(([, v]) => v !== undefined));
    set((s) => ({ toasts: s.toasts.map((t) => (t.id === id ? { ...t, ...given, id } : t)) }));
    return id;
  },
  removeToast: (id) => {
    if (!get().toasts.some((t) => t.id === id)) return;
    set((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) }));
  },
  clearToasts: () => set({ toasts: [] }),
}));

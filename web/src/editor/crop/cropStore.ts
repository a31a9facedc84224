import { create } from "zustand";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

interface CropState {
  isCropping: boolean;
  cropRect: Rect | null;
  aspectRatio: number | null;
  startCrop: (aspectRatio?: number | null) => void;
  setCropRect: (r: Rect | null) => void;
  applyCrop: () => void;
  clearCrop: () => void;
  cancelCrop: () => void;
  setAspectRatio: (r: number | null) => void;
}

const idle = { isCropping: false, cropRect: null, aspectRatio: null };

export const useCropStore = create<CropState>()((set) => ({
  ...idle,
  startCrop: (aspectRatio = null) => set({ isCropping: true, cropRect: null, aspectRatio }),
  setCropRect: (r) => set({ cropRect: r ? { ...r } : null }),
  applyCrop: () => set(idle),
  clearCrop: () => set(idle),
  cancelCrop: () => set(idle),
  setAspectRatio: (r) => set({ aspectRatio: r }),
}));

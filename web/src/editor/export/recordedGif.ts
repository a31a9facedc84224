// The last recorded GIF, as the recording flow hands it to the export: a data
// URL, or null while there is none.
import { create } from "zustand";

interface RecordedGifState {
  dataUrl: string | null;
  setDataUrl: (url: string | null) => void;
}

export const useRecordedGif = create<RecordedGifState>()((set) => ({
  dataUrl: null,
  setDataUrl: (dataUrl) => set({ dataUrl }),
}));

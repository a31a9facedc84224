// The editor chrome's calls into modules that arrive later: pinning, captures
// and dialogs. Each module installs its side here; until then the calls answer
// that nothing is available. Word selection is the OCR module's store.
import { create } from "zustand";

export { useTextSelectionStore } from "../../ocr/textSelectionStore";

/** Whether a GIF recording or a scrolling capture is under way (the recording flows set it). */
export const useRecordingBusyStore = create<{ busy: boolean; setBusy: (b: boolean) => void }>()((set) => ({
  busy: false,
  setBusy: (busy) => set({ busy }),
}));

export interface EditorNeighbours {
  /** Renders the canvas and opens it in a pin window. */
  pinScreenshot: () => Promise<void>;
}

const unavailable = () => Promise.reject(new Error("Not available"));

const none: EditorNeighbours = {
  pinScreenshot: unavailable,
};

let installed: EditorNeighbours = none;

export function installEditorNeighbours(next: Partial<EditorNeighbours>): void {
  installed = { ...installed, ...next };
}

export function editorNeighbours(): EditorNeighbours {
  return installed;
}

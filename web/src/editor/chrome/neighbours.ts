// The editor chrome's calls into modules that arrive later: text recognition,
// QR scanning, word selection, pinning, captures and dialogs. Each module
// installs its side here; until then the calls answer that nothing is available.
import { create } from "zustand";

export interface TextSelectionState {
  enabled: boolean;
  /** Words recognised on the current screenshot; null while none are known. */
  words: unknown[] | null;
  selectedText: string;
  setEnabled: (on: boolean) => void;
  setWords: (words: unknown[] | null) => void;
  setSelectedText: (text: string) => void;
  clear: () => void;
}

export const useTextSelectionStore = create<TextSelectionState>()((set) => ({
  enabled: false,
  words: null,
  selectedText: "",
  setEnabled: (enabled) => set({ enabled }),
  setWords: (words) => set({ words }),
  setSelectedText: (selectedText) => set({ selectedText }),
  clear: () => set({ enabled: false, words: null, selectedText: "" }),
}));

/** Whether a GIF recording or a scrolling capture is under way (the recording flows set it). */
export const useRecordingBusyStore = create<{ busy: boolean; setBusy: (b: boolean) => void }>()((set) => ({
  busy: false,
  setBusy: (busy) => set({ busy }),
}));

export interface EditorNeighbours {
  /** Recognises the words of the current screenshot (error text on failure). */
  scanWords: () => Promise<{ words: unknown[]; error?: string }>;
  /** The whole text of the current screenshot for the OCR dialog. */
  scanText: () => Promise<{ text?: string; error?: string }>;
  /** A QR code's content, or null when there is none. */
  scanQr: () => Promise<string | null>;
  copyText: (text: string) => Promise<void>;
  /** Renders the canvas and opens it in a pin window. */
  pinScreenshot: () => Promise<void>;
}

const unavailable = () => Promise.reject(new Error("Not available"));

const none: EditorNeighbours = {
  scanWords: async () => ({ words: [], error: "No text detected in image" }),
  scanText: async () => ({ error: "Text recognition is not available" }),
  scanQr: async () => null,
  copyText: unavailable,
  pinScreenshot: unavailable,
};

let installed: EditorNeighbours = none;

export function installEditorNeighbours(next: Partial<EditorNeighbours>): void {
  installed = { ...installed, ...next };
}

export function editorNeighbours(): EditorNeighbours {
  return installed;
}

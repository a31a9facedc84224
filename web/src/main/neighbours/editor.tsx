// The editor as the main page reaches it: the image hand-off, the crop and
// text-selection resets, the stage and the export calls. The editor's own
// stores and canvas replace the stand-ins here; the page calls only these.
import { useEffect } from "react";
import { create } from "zustand";
import { useUIStore } from "../../stores/uiStore";

interface ImageState {
  imageUrl: string | null;
  width: number;
  height: number;
  setImageFromBytes: (bytes: Uint8Array, width: number, height: number) => void;
  fitToView: () => void;
}

export const useImageStore = create<ImageState>()((set, get) => ({
  imageUrl: null,
  width: 0,
  height: 0,
  setImageFromBytes: (bytes, width, height) => {
    const previous = get().imageUrl;
    const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "image/png" }));
    set({ imageUrl: url, width, height });
    if (previous) URL.revokeObjectURL(previous);
  },
  fitToView: () => undefined,
}));

/** Ends a crop in progress. */
export function clearCrop(): void {}

/** Drops recognised words and leaves text-selection mode. */
export function resetTextSelection(): void {}

/** True while a text annotation is being edited (keys then belong to the text box). */
export function isEditingText(): boolean {
  return false;
}

/** The editor's drawing stage, or null while none is mounted. */
export interface EditorStage {
  toDataURL(options: { pixelRatio: number; mimeType?: string }): string;
  draw(): void;
}

export function getStage(): EditorStage | null {
  return null;
}

export interface EditorExport {
  copyToClipboard(stage: EditorStage): Promise<boolean>;
  createPinFromStage(stage: EditorStage): Promise<void>;
  hideExportUiNodes(stage: EditorStage): void;
  restoreExportUiNodes(stage: EditorStage): void;
  saveImageToLocation(options: {
    format: "png";
    saveLocation: string;
    customSavePath: string | null;
    bytes: Uint8Array;
    onSuccess: () => void;
  }): Promise<{ filename: string; path: string; savedPath?: string }>;
}

const unavailable = () => Promise.reject(new Error("Stage not ready"));

export const editorExport: EditorExport = {
  copyToClipboard: async () => false,
  createPinFromStage: unavailable,
  hideExportUiNodes: () => undefined,
  restoreExportUiNodes: () => undefined,
  saveImageToLocation: () => Promise.reject(new Error("Saving is not available")),
};

/** The canvas slot's content: the editor canvas mounts here. */
export function EditorCanvas() {
  const imageUrl = useImageStore((s) => s.imageUrl);
  if (!imageUrl) return <div className="h-full w-full" />;
  return (
    <div className="flex h-full w-full items-center justify-center">
      <img data-testid="editor-image" src={imageUrl} alt="" className="max-h-full max-w-full object-contain" />
    </div>
  );
}

/** Zoom controls of a loaded image. */
export function ZoomControls() {
  return null;
}

export function TopToolbar() {
  return <div className="h-10" />;
}

export function ToolSidebar() {
  return <div className="w-12" />;
}

export function ToolSettingsBar() {
  return <div className="h-10" />;
}

export function EditPanelContent() {
  return null;
}

export function ExportPanelContent() {
  return null;
}

export function LayerPanelContent() {
  return null;
}

function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.isContentEditable);
}

/** The editor's keys; minimal mode (M toggles, Escape leaves) until the editor brings its own. */
export function useEditorKeyboard(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.repeat || e.ctrlKey || e.altKey || e.metaKey || inTextField(e.target) || isEditingText()) return;
      const ui = useUIStore.getState();
      if (e.key === "m" || e.key === "M") ui.toggleMinimalMode();
      else if (e.key === "Escape" && ui.isMinimalMode) ui.setMinimalMode(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

/**
 * The one way a captured or opened image enters the editor: the resets, the
 * bytes, then a fit once the canvas has measured the new image.
 */
export function handOffImage(bytes: Uint8Array, width: number, height: number, options: { keepCrop?: boolean } = {}): void {
  if (!options.keepCrop) clearCrop();
  resetTextSelection();
  useImageStore.getState().setImageFromBytes(bytes, width, height);
  setTimeout(() => useImageStore.getState().fitToView(), 50);
}

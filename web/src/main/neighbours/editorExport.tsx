// The export calls the capture flow makes on the editor's stage, and the
// Export panel's content; the export module installs the real calls with
// `installEditorExport` and fills the panel.
export interface EditorStage {
  toDataURL(options: { pixelRatio: number; mimeType?: string }): string;
  draw(): void;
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

const unavailable: EditorExport = {
  copyToClipboard: async () => false,
  createPinFromStage: () => Promise.reject(new Error("Stage not ready")),
  hideExportUiNodes: () => undefined,
  restoreExportUiNodes: () => undefined,
  saveImageToLocation: () => Promise.reject(new Error("Saving is not available")),
};

let installed: EditorExport = unavailable;

export function installEditorExport(next: Partial<EditorExport> | null): void {
  installed = next ? { ...unavailable, ...next } : unavailable;
}

export const editorExport: EditorExport = {
  copyToClipboard: (stage) => installed.copyToClipboard(stage),
  createPinFromStage: (stage) => installed.createPinFromStage(stage),
  hideExportUiNodes: (stage) => installed.hideExportUiNodes(stage),
  restoreExportUiNodes: (stage) => installed.restoreExportUiNodes(stage),
  saveImageToLocation: (options) => installed.saveImageToLocation(options),
};

export function ExportPanelContent() {
  return null;
}

// The export calls the capture flow makes on the editor's stage, and the
// Export panel's content, from the editor's export module. Tests may replace
// the calls with `installEditorExport`.
import type Konva from "konva";
import { installEditorExportActions } from "../../editor/exportActions";
import { copyToClipboard, quickSave, saveAs, computeExportCanvasSize } from "../../editor/export/exportFlows";
import { waitForImageDrawn } from "../../editor/export/imageReady";
import { createPinFromStage } from "../../editor/export/pin";
import { hideExportUiNodes, renderStageToDataUrl, restoreExportUiNodes, type SavedVisibility } from "../../editor/export/render";
import { saveImageToLocation, type SavedFile, type SaveToLocationRequest } from "../../editor/export/save";

export { ExportPanel as ExportPanelContent } from "../../editor/export/ExportPanel";

export interface EditorStage {
  toDataURL(options: { pixelRatio: number; mimeType?: string }): string;
  draw(): void;
}

export interface EditorExport {
  copyToClipboard(stage: EditorStage): Promise<boolean>;
  createPinFromStage(stage: EditorStage): Promise<unknown>;
  hideExportUiNodes(stage: EditorStage): void;
  restoreExportUiNodes(stage: EditorStage): void;
  /** The canvas as a PNG at pixel ratio 1, export-only nodes hidden: Base64 text. */
  renderStagePng(stage: EditorStage): string;
  /** Resolves once the loaded image is decoded and drawn; false on time-out. */
  waitForImageDrawn(): Promise<boolean>;
  saveImageToLocation(options: SaveToLocationRequest): Promise<SavedFile>;
}

const hidden = new WeakMap<object, SavedVisibility>();
const konva = (stage: EditorStage) => stage as unknown as Konva.Stage;

const real: EditorExport = {
  copyToClipboard: () => copyToClipboard(),
  createPinFromStage: (stage) => createPinFromStage(konva(stage)),
  hideExportUiNodes: (stage) => void hidden.set(stage, hideExportUiNodes(konva(stage))),
  restoreExportUiNodes: (stage) => {
    restoreExportUiNodes(konva(stage), hidden.get(stage) ?? []);
    hidden.delete(stage);
  },
  renderStagePng: (stage) => {
    const size = computeExportCanvasSize();
    const url = renderStageToDataUrl(konva(stage), { format: "png", pixelRatio: 1, canvasWidth: size?.width, canvasHeight: size?.height });
    return url.slice(url.indexOf(",") + 1);
  },
  waitForImageDrawn: () => waitForImageDrawn(),
  saveImageToLocation,
};

let installed: EditorExport = real;

export function installEditorExport(next: Partial<EditorExport> | null): void {
  installed = next ? { ...real, ...next } : real;
}

// The canvas's own menu and double click reach the same operations.
installEditorExportActions({ copyToClipboard, quickSave, saveAs });

export const editorExport: EditorExport = {
  copyToClipboard: (stage) => installed.copyToClipboard(stage),
  createPinFromStage: (stage) => installed.createPinFromStage(stage),
  hideExportUiNodes: (stage) => installed.hideExportUiNodes(stage),
  restoreExportUiNodes: (stage) => installed.restoreExportUiNodes(stage),
  renderStagePng: (stage) => installed.renderStagePng(stage),
  waitForImageDrawn: () => installed.waitForImageDrawn(),
  saveImageToLocation: (options) => installed.saveImageToLocation(options),
};

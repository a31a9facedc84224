// The controls around the editor canvas on the main page.
import { installCanvasSlots } from "../canvas/canvasSlots";
import { useTextSelectionStore } from "./neighbours";

export { TopToolbar, UndoRedoButtons, RecordGifButton, type CaptureKind, type TopToolbarProps } from "./TopToolbar";
export { ToolRail, chooseRailEntry } from "./ToolRail";
export { ToolSettingsBar, COLOR_SWATCHES } from "./ToolSettingsBar";
export { TextSettingsPanel } from "./TextSettingsPanel";
export { LayersPanelContent } from "./LayersPanel";
export { ZoomControls } from "./ZoomControls";
export { CropSection, EditPanelContent, chooseCropRatio } from "./CropSection";
export { useEditorShortcuts } from "./useEditorShortcuts";
export { FONT_OPTIONS, TEXT_EFFECT_PRESETS } from "./textOptions";
export { editorNeighbours, installEditorNeighbours, useTextSelectionStore, useRecordingBusyStore, type EditorNeighbours } from "./neighbours";

const useTextSelectMode = () => useTextSelectionStore((s) => s.isTextSelectMode);

/** Lets the stage follow the word-selection mode. */
export function installEditorChrome(): void {
  installCanvasSlots({ useTextSelectMode });
}

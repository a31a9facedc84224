// The editor as the main page reaches it: the image hand-off, the crop reset,
// the stage and its canvas host, and the Edit panel's content. The editor's
// chrome lives in editorChrome.tsx, its export calls in editorExport.ts.
import { useCropStore } from "../../editor/crop/cropStore";
import { useAnnotationStore } from "../../editor/document/annotationStore";
import { useImageStore } from "../../editor/image/imageStore";
import type { EditorStage } from "./editorExport";

export { useImageStore } from "../../editor/image/imageStore";
export { openImageInEditor, FIT_DELAY_MS } from "../../editor/openImage";
export { EditorCanvasHost as EditorCanvas } from "../../editor/canvas/EditorCanvas";

/** Ends a crop in progress. */
export function clearCrop(): void {
  useCropStore.getState().clearCrop();
}

/** True while a text annotation is being edited (keys then belong to the text box). */
export function isEditingText(): boolean {
  return useAnnotationStore.getState().editingTextId !== null;
}

/** The editor's drawing stage, or null while none is mounted. */
export function getStage(): EditorStage | null {
  return useImageStore.getState().stageRef;
}

/** The Edit panel: crop and background sections, each folding. */
export { EditPanelContent } from "../../editor/chrome";

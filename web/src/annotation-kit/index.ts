// The annotation kit: tools, shapes and text boxes that work on any
// annotation document, for the editor and the quick-markup window alike.
export { AnnotationLayer, type AnnotationLayerProps } from "./AnnotationLayer";
export { AnnotationOverlays } from "./AnnotationOverlays";
export { DrawingPreview, DrawingPreviewLayer, type DrawingPreviewProps } from "./DrawingPreview";
export { useDrawingInteraction, submitTextEntry, cancelTextEntry, type DrawingInteraction } from "./interaction/useDrawingInteraction";
export { TextInputOverlay } from "./overlays/TextInputOverlay";
export { TextEditOverlay } from "./overlays/TextEditOverlay";
export { BlurShape, applyDestructiveFilter } from "./shapes/BlurShape";
export { CalloutShape } from "./shapes/CalloutShape";
export { SpotlightMask, FocusBlurPaint as FocusBlurMask } from "./shapes/Masks";
export { ANNOTATION_TOOLS, ANNOTATION_CONSTANTS, QUICK_MARKUP_TOOLS, TOOL_ENTRIES, toolEntry, type ToolEntry } from "./model/tools";
export * from "./model/geometry";
export { computeSourceSignature } from "./model/sourceSignature";
export { layerLabel, layerColor, LAYER_COLORS, LAYER_TYPE_LABELS } from "./model/layerLabel";
export { matchesHotkey } from "./model/matchesHotkey";
export { decideEditorKey, type EditorKeyAction, type EditorKeyState } from "./model/editorKeys";
export { reshapeCropToRatio, CROP_ASPECT_RATIOS } from "./model/cropRatio";
export { transformEndPatch, calloutResizePatch } from "./model/transformEnd";
export { installAnnotationKit } from "./install";
export { ToolIcon, CopyIcon, QUICK_MARKUP_ICONS } from "./icons";
export { detectPlatform, formatAcceleratorLabel } from "./model/accelerator";

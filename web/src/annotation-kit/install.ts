import { installCanvasSlots } from "../editor/canvas/canvasSlots";
import { AnnotationLayer } from "./AnnotationLayer";
import { AnnotationOverlays } from "./AnnotationOverlays";
import { DrawingPreviewLayer } from "./DrawingPreview";
import { useDrawingInteraction } from "./interaction/useDrawingInteraction";

/** Puts the kit into the editor stage's slots. */
export function installAnnotationKit(): void {
  installCanvasSlots({ AnnotationLayer, DrawingLayer: DrawingPreviewLayer, Overlays: AnnotationOverlays, useDrawingInteraction });
}

import type { ComponentType } from "react";
import type Konva from "konva";

/** What the annotation tools and the OCR overlay get to draw and handle pointers on the stage. */
export interface Viewport {
  stageScale: number;
  stagePosition: { x: number; y: number };
  stageSize: { width: number; height: number };
  sourceBounds: { x: number; y: number; width: number; height: number };
  imageOffset: { x: number; y: number };
  cornerRadius: number;
  interactionDisabled: boolean;
}

export type StagePointerEvent = Konva.KonvaEventObject<MouseEvent | TouchEvent | PointerEvent>;

export interface DrawingHandlers {
  handleMouseDown: (e: StagePointerEvent) => void;
  handleMouseMove: (e: StagePointerEvent) => void;
  handleMouseUp: (e: StagePointerEvent) => void;
  handleStageClick?: (e: StagePointerEvent) => void;
}

/**
 * Parts of the stage that other editor modules supply: the annotation layer,
 * the drawing preview and interaction, and the OCR word overlay. Each is
 * optional; the stage draws what is installed.
 */
export interface CanvasSlots {
  AnnotationLayer?: ComponentType<{ viewport: Viewport; clipRect?: { x: number; y: number; width: number; height: number } }>;
  DrawingLayer?: ComponentType<{ viewport: Viewport }>;
  OcrTextSelectionLayer?: ComponentType<{ width: number; height: number; offsetX: number; offsetY: number }>;
  Overlays?: ComponentType<{ viewport: Viewport }>;
  useDrawingInteraction?: (viewport: Viewport) => DrawingHandlers;
  /** Whether the OCR text-selection mode is on. */
  useTextSelectMode?: () => boolean;
}

let slots: CanvasSlots = {};
const listeners = new Set<() => void>();

export function installCanvasSlots(next: Partial<CanvasSlots>): void {
  slots = { ...slots, ...next };
  listeners.forEach((l) => l());
}

export function canvasSlots(): CanvasSlots {
  return slots;
}

export function subscribeCanvasSlots(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// The drawing state of one canvas, shared by the interaction hook, the
// preview and the text box. One per document, so two canvases never mix.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { AnnotationDocumentStore } from "../../editor/document/annotationDocument";
import type { TextInputContext } from "../model/creation";
import type { Point } from "../model/geometry";

export interface DrawingPreviewState {
  type: string;
  startX: number;
  startY: number;
  currentX: number;
  currentY: number;
  points?: number[];
}

export interface TextInputPosition {
  /** Image pixels. */
  x: number;
  y: number;
  /** Pixels of the canvas area. */
  screenX: number;
  screenY: number;
}

export interface DrawingState {
  isDrawing: boolean;
  startPos: Point | null;
  preview: DrawingPreviewState | null;
  textInputPos: TextInputPosition | null;
  textInputContext: TextInputContext | null;
}

export const IDLE_DRAWING: DrawingState = { isDrawing: false, startPos: null, preview: null, textInputPos: null, textInputContext: null };

const stores = new WeakMap<AnnotationDocumentStore, StoreApi<DrawingState>>();

export function drawingStateOf(doc: AnnotationDocumentStore): StoreApi<DrawingState> {
  let s = stores.get(doc);
  if (!s) {
    s = createStore<DrawingState>()(() => ({ ...IDLE_DRAWING }));
    stores.set(doc, s);
  }
  return s;
}

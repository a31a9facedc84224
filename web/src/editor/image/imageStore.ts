import { create } from "zustand";
import type Konva from "konva";
import { useAnnotationStore } from "../document/annotationStore";
import type { Annotation } from "../document/annotationTypes";
import type { ImageSnapshot } from "../history/historyStore";
import { useBackgroundStore } from "../background/backgroundStore";
import { useExportStore } from "../export/exportStore";
import { canvasGeometry } from "../layout/canvasLayout";
import type { Rect } from "../crop/cropStore";
import { cropPngFromUrl, type PngCropper } from "./cropPng";
import { pngObjectUrl, releaseLater } from "./objectUrls";

export const MIN_SCALE = 0.1;
export const MAX_SCALE = 5;
const FIT_MARGIN = 20;

export type CaptureState = "idle" | "capturing" | "processing" | "error" | (string & {});

export interface ImageFields {
  stageRef: Konva.Stage | null;
  imageUrl: string | null;
  imageElement: HTMLImageElement | null;
  imageBytes: Uint8Array | null;
  originalWidth: number;
  originalHeight: number;
  stageWidth: number;
  stageHeight: number;
  scale: number;
  position: { x: number; y: number };
  captureState: CaptureState;
  captureError: string | null;
}

export interface ImageActions {
  setStageRef: (stage: Konva.Stage | null) => void;
  setImageElement: (img: HTMLImageElement | null) => void;
  setCaptureState: (s: CaptureState) => void;
  setCaptureError: (e: string | null) => void;
  resetCaptureState: () => void;
  setImageFromBytes: (bytes: Uint8Array, width: number, height: number) => void;
  setStageSize: (w: number, h: number) => void;
  setScale: (s: number) => void;
  setPosition: (x: number, y: number) => void;
  resetView: () => void;
  fitToView: () => void;
  clearCanvas: () => void;
  cropImage: (rect: Rect) => Promise<void>;
  restoreFromSnapshot: (s: ImageSnapshot) => void;
  getImageSnapshot: () => ImageSnapshot;
  initHistoryCallbacks: () => void;
}

export type ImageState = ImageFields & ImageActions;

const clampScale = (s: number) => Math.min(MAX_SCALE, Math.max(MIN_SCALE, s));

let cropper: PngCropper = cropPngFromUrl;
/** Replaces the canvas work of a crop; for tests without a canvas. */
export function setPngCropper(next: PngCropper | null): void {
  cropper = next ?? cropPngFromUrl;
}

let cropRunning = false;

/** Annotations follow the image when its top-left corner moves by (dx, dy). */
export function shiftAnnotations(list: readonly Annotation[], dx: number, dy: number): Annotation[] {
  return list.map((a) => {
    const moved: Annotation = { ...a, x: (a.x ?? 0) + dx, y: (a.y ?? 0) + dy };
    if (a.type === "callout") {
      if (a.bubbleX !== undefined) moved.bubbleX = a.bubbleX + dx;
      if (a.bubbleY !== undefined) moved.bubbleY = a.bubbleY + dy;
      if (a.anchorX !== undefined) moved.anchorX = a.anchorX + dx;
      if (a.anchorY !== undefined) moved.anchorY = a.anchorY + dy;
    }
    return moved;
  });
}

export const initialImageFields: ImageFields = {
  stageRef: null,
  imageUrl: null,
  imageElement: null,
  imageBytes: null,
  originalWidth: 0,
  originalHeight: 0,
  stageWidth: 800,
  stageHeight: 600,
  scale: 1,
  position: { x: 0, y: 0 },
  captureState: "idle",
  captureError: null,
};

export const useImageStore = create<ImageState>()((set, get) => ({
  ...initialImageFields,

  setStageRef: (stageRef) => set({ stageRef }),
  setImageElement: (imageElement) => set({ imageElement }),
  setCaptureState: (captureState) => set({ captureState }),
  setCaptureError: (captureError) => set({ captureError }),
  resetCaptureState: () => set({ captureState: "idle", captureError: null }),

  setImageFromBytes: (bytes, width, height) => {
    useAnnotationStore.getState().clearAnnotations();
    const previous = get().imageUrl;
    set({ imageUrl: pngObjectUrl(bytes), imageBytes: bytes, originalWidth: width, originalHeight: height, imageElement: null });
    releaseLater(previous);
  },
  setStageSize: (stageWidth, stageHeight) => set({ stageWidth, stageHeight }),
  setScale: (s) => {
    const { scale, position, stageWidth, stageHeight } = get();
    const next = clampScale(s);
    const cx = stageWidth / 2;
    const cy = stageHeight / 2;
    const wx = (cx - position.x) / scale;
    const wy = (cy - position.y) / scale;
    set({ scale: next, position: { x: cx - wx * next, y: cy - wy * next } });
  },
  setPosition: (x, y) => set({ position: { x, y } }),
  resetView: () => set({ scale: 1, position: { x: 0, y: 0 } }),
  fitToView: () => {
    const { imageUrl, originalWidth, originalHeight, stageWidth, stageHeight } = get();
    if (!imageUrl || !(originalWidth > 0) || !(originalHeight > 0) || !(stageWidth > 0) || !(stageHeight > 0)) return;
    const geometry = canvasGeometry(useBackgroundStore.getState(), originalWidth, originalHeight, useExportStore.getState().outputAspectRatio);
    const fit = Math.min((stageWidth - 2 * FIT_MARGIN) / geometry.width, (stageHeight - 2 * FIT_MARGIN) / geometry.height, 1);
    const scale = clampScale(fit);
    const x = (stageWidth - geometry.width * scale) / 2;
    const y = (stageHeight - geometry.height * scale) / 2;
    const now = get();
    // Fitting again what is already fitted changes nothing, so nothing is drawn again.
    if (now.scale === scale && now.position.x === x && now.position.y === y) return;
    set({ scale, position: { x, y } });
  },
  clearCanvas: () => {
    const previous = get().imageUrl;
    set({ imageUrl: null, imageBytes: null, imageElement: null, originalWidth: 0, originalHeight: 0 });
    releaseLater(previous);
  },
  cropImage: async (rect) => {
    const { imageUrl, imageBytes } = get();
    if (!imageUrl || cropRunning) return;
    cropRunning = true;
    try {
      const before = get().getImageSnapshot();
      const r = { x: Math.round(rect.x), y: Math.round(rect.y), width: Math.round(rect.width), height: Math.round(rect.height) };
      const bytes = await cropper(imageUrl, r);
      // The image may have been replaced meanwhile; a crop of the old one is dropped.
      if (!bytes || get().imageBytes !== imageBytes) return;
      const annotations = useAnnotationStore.getState();
      annotations.saveToHistory(before);
      useAnnotationStore.setState({ annotations: shiftAnnotations(annotations.annotations, -r.x, -r.y) });
      const previous = get().imageUrl;
      set({ imageBytes: bytes, imageUrl: pngObjectUrl(bytes), originalWidth: r.width, originalHeight: r.height, imageElement: null });
      releaseLater(previous);
    } finally {
      cropRunning = false;
    }
  },
  restoreFromSnapshot: (snapshot) => {
    const previous = get().imageUrl;
    if (!snapshot.imageBytes) {
      set({ imageUrl: null, imageBytes: null, imageElement: null, originalWidth: 0, originalHeight: 0 });
    } else {
      set({
        imageBytes: snapshot.imageBytes,
        imageUrl: pngObjectUrl(snapshot.imageBytes),
        imageElement: null,
        originalWidth: snapshot.originalWidth,
        originalHeight: snapshot.originalHeight,
      });
    }
    releaseLater(previous);
  },
  getImageSnapshot: () => {
    const { imageBytes, originalWidth, originalHeight } = get();
    return { imageBytes, originalWidth, originalHeight };
  },
  initHistoryCallbacks: () => {
    const annotations = useAnnotationStore.getState();
    annotations.setRestoreImageCallback((s) => get().restoreFromSnapshot(s));
    annotations.setGetImageSnapshotCallback(() => get().getImageSnapshot());
  },
}));


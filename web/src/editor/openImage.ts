import { useCropStore } from "./crop/cropStore";
import { useImageStore } from "./image/imageStore";

export const FIT_DELAY_MS = 50;

type BeforeNewImage = () => void;
const beforeNewImage = new Set<BeforeNewImage>();

/** Lets a module reset its own per-image state (e.g. recognised words) before a new image shows. */
export function onBeforeNewImage(listener: BeforeNewImage): () => void {
  beforeNewImage.add(listener);
  return () => beforeNewImage.delete(listener);
}

export interface OpenImageOptions {
  /** A window picked for capture keeps a crop the user had started. */
  keepCrop?: boolean;
}

/**
 * The one way a capture, a paste or a dropped file enters the editor: the
 * per-image resets, the bytes as the image, and a fit once the canvas has
 * had a moment to take the new size.
 */
export function openImageInEditor(bytes: Uint8Array, width: number, height: number, options: OpenImageOptions = {}): void {
  if (!options.keepCrop) useCropStore.getState().clearCrop();
  beforeNewImage.forEach((l) => l());
  useImageStore.getState().setImageFromBytes(bytes, width, height);
  setTimeout(() => useImageStore.getState().fitToView(), FIT_DELAY_MS);
}

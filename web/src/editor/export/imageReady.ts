// Waiting until the editor has decoded the current image and the stage has
// drawn it: a fixed wait alone can copy a canvas without its screenshot on a
// slow machine.
import { useImageStore } from "../image/imageStore";

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Resolves once the image is decoded and two frames were drawn after it; false on time-out. */
export async function waitForImageDrawn(timeoutMs = 10_000, stepMs = 20): Promise<boolean> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const { imageUrl, imageElement } = useImageStore.getState();
    if (imageUrl && imageElement && imageElement.complete && imageElement.naturalWidth > 0) break;
    if (Date.now() >= deadline) return false;
    await new Promise((r) => setTimeout(r, stepMs));
  }
  await nextFrame();
  await nextFrame();
  return true;
}

import { averageEdgePixels, sampleSide } from "../ui/averageEdgeColor";
import { useBackgroundStore } from "./background/backgroundStore";
import { useImageStore } from "./image/imageStore";

const FALLBACK = "#808080";
let started = false;

/** The kit's edge average, from a picture that is already decoded. */
function edgeColourOf(img: HTMLImageElement): string {
  try {
    const n = sampleSide(img.naturalWidth, img.naturalHeight);
    if (n <= 0) return FALLBACK;
    const canvas = document.createElement("canvas");
    canvas.width = n;
    canvas.height = n;
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (!ctx) return FALLBACK;
    ctx.drawImage(img, 0, 0, n, n);
    return averageEdgePixels(ctx.getImageData(0, 0, n, n).data, n) ?? FALLBACK;
  } catch {
    return FALLBACK;
  }
}

const afterTwoFrames = (f: () => void) => requestAnimationFrame(() => requestAnimationFrame(f));

/**
 * Work the editor does for every screenshot whether or not its panels are
 * shown: the user image library is loaded once, and each new screenshot's
 * edge colour is measured for the automatic background, from the picture
 * the canvas decoded and only after it is on screen.
 */
export function startEditorServices(): void {
  if (started) return;
  started = true;
  void useBackgroundStore.getState().loadLibrary();
  let measured: HTMLImageElement | null = null;
  const measure = (img: HTMLImageElement | null) => {
    if (!img || img === measured) return;
    measured = img;
    afterTwoFrames(() => {
      if (useImageStore.getState().imageElement === img) useBackgroundStore.getState().setAutoColor(edgeColourOf(img));
    });
  };
  measure(useImageStore.getState().imageElement);
  useImageStore.subscribe((s) => measure(s.imageElement));
}

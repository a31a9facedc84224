// Connects text recognition to the main page: the capture flows' scan, the
// word overlay on the editor stage, and the per-image reset of the words.
import { installCanvasSlots } from "../editor/canvas/canvasSlots";
import { useImageStore } from "../editor/image/imageStore";
import { setOcrService } from "../main/neighbours/ocr";
import { OcrTextSelectionLayer } from "./OcrTextSelectionLayer";
import { ocrService } from "./ocrService";
import { useTextSelectionStore } from "./textSelectionStore";

let installed = false;

export function installOcr(): void {
  if (installed) return;
  installed = true;
  setOcrService(ocrService);
  installCanvasSlots({ OcrTextSelectionLayer });
  // Every new image (a capture, a paste, a crop, clearing the canvas) makes the words stale.
  useImageStore.subscribe((state, previous) => {
    if (state.imageUrl === previous.imageUrl) return;
    const words = useTextSelectionStore.getState();
    words.clearWords();
    words.disableTextSelectMode();
  });
}

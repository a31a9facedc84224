import { averageEdgeColorOf } from "../ui/averageEdgeColor";
import { useBackgroundStore } from "./background/backgroundStore";
import { useImageStore } from "./image/imageStore";
import { afterPictureShown } from "./canvas/afterPictureShown";

let started = false;

/**
 * Work the editor does for every screenshot whether or not its panels are
 * shown: the user image library is loaded once, and each new screenshot's
 * edge colour is measured for the automatic background, from the picture
 * the canvas decoded and only once the frames showing it are rendered.
 */
export function startEditorServices(): void {
  if (started) return;
  started = true;
  void useBackgroundStore.getState().loadLibrary();
  let measured: HTMLImageElement | null = null;
  const measure = (img: HTMLImageElement | null) => {
    if (!img || img === measured) return;
    measured = img;
    afterPictureShown(img, () => useBackgroundStore.getState().setAutoColor(averageEdgeColorOf(img)));
  };
  measure(useImageStore.getState().imageElement);
  useImageStore.subscribe((s) => measure(s.imageElement));
}

import { averageEdgeColor } from "../ui/averageEdgeColor";
import { useBackgroundStore } from "./background/backgroundStore";
import { useImageStore } from "./image/imageStore";

let started = false;

/**
 * Work the editor does for every screenshot whether or not its panels are
 * shown: the user image library is loaded once, and each new screenshot's
 * edge colour is measured for the automatic background.
 */
export function startEditorServices(): void {
  if (started) return;
  started = true;
  void useBackgroundStore.getState().loadLibrary();
  let lastUrl: string | null = null;
  const measure = (url: string | null) => {
    if (url === lastUrl) return;
    lastUrl = url;
    if (!url) return;
    averageEdgeColor(url).then(
      (colour) => useImageStore.getState().imageUrl === url && useBackgroundStore.getState().setAutoColor(colour),
      () => useImageStore.getState().imageUrl === url && useBackgroundStore.getState().setAutoColor("#808080"),
    );
  };
  measure(useImageStore.getState().imageUrl);
  useImageStore.subscribe((s) => measure(s.imageUrl));
}

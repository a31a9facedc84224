import { useAnnotationStore, initialAnnotationFields } from "../document/annotationStore";
import { useHistoryStore } from "../history/historyStore";
import { initialImageFields, useImageStore } from "../image/imageStore";
import { useCropStore } from "../crop/cropStore";

let urlCounter = 0;

/** jsdom has no object URLs; numbered fakes are enough to follow them. */
export function fakeObjectUrls() {
  urlCounter = 0;
  const revoked: string[] = [];
  URL.createObjectURL = (() => `blob:fake/${++urlCounter}`) as typeof URL.createObjectURL;
  URL.revokeObjectURL = ((u: string) => void revoked.push(u)) as typeof URL.revokeObjectURL;
  return revoked;
}

export function resetEditorStores() {
  useAnnotationStore.getState().clearAnnotations();
  useAnnotationStore.setState({ ...initialAnnotationFields });
  useHistoryStore.getState().clear();
  useCropStore.getState().cancelCrop();
  useImageStore.setState({ ...initialImageFields });
}

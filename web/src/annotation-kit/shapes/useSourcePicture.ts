// The document's screenshot as a decoded picture for the effects that
// filter it: the document's own element, once its owner has decoded it.
// Loading a copy from the URL meanwhile would decode the whole screenshot a
// second time for every new capture, delaying the frame that first shows it.
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import type { AnnotationDocumentStore } from "../../editor/document/annotationDocument";

export type PictureState = { picture: HTMLImageElement | null; ready: boolean };

function isDecoded(img: HTMLImageElement): boolean {
  return img.complete && img.naturalWidth > 0;
}

export function useSourcePicture(store: AnnotationDocumentStore): PictureState & { objectUrl: string; element: HTMLImageElement | null } {
  const element = useStore(store, (d) => d.source.imageElement);
  const objectUrl = useStore(store, (d) => d.source.objectUrl);
  // A picture already decoded is ready from the first render on.
  const [loaded, setLoaded] = useState<PictureState>(() =>
    element && isDecoded(element) ? { picture: element, ready: true } : { picture: null, ready: false },
  );

  useEffect(() => {
    const img = element;
    if (!img) {
      setLoaded({ picture: null, ready: false });
      return;
    }
    if (isDecoded(img)) {
      setLoaded((cur) => (cur.picture === img && cur.ready ? cur : { picture: img, ready: true }));
      return;
    }
    let current = true;
    setLoaded({ picture: img, ready: false });
    const onLoad = () => current && setLoaded({ picture: img, ready: isDecoded(img) });
    const onError = () => current && setLoaded({ picture: img, ready: false });
    img.addEventListener("load", onLoad);
    img.addEventListener("error", onError);
    return () => {
      current = false;
      img.removeEventListener("load", onLoad);
      img.removeEventListener("error", onError);
    };
  }, [element]);

  return { ...loaded, objectUrl, element };
}

import { useEffect, useState } from "react";

export type ImageLoadStatus = "idle" | "loading" | "loaded" | "error";

/** Loads `url` into a picture; a load overtaken by a newer URL is dropped. */
export function useImageLoader(url: string | null | undefined, crossOrigin: "anonymous" | null = "anonymous") {
  const [state, setState] = useState<{ url: string | null; image: HTMLImageElement | null; status: ImageLoadStatus }>({
    url: null,
    image: null,
    status: "idle",
  });
  useEffect(() => {
    if (!url) {
      setState({ url: null, image: null, status: "idle" });
      return;
    }
    let current = true;
    const img = new Image();
    if (crossOrigin) img.crossOrigin = crossOrigin;
    setState({ url, image: null, status: "loading" });
    img.onload = () => current && setState({ url, image: img, status: "loaded" });
    img.onerror = () => current && setState({ url, image: null, status: "error" });
    img.src = url;
    return () => {
      current = false;
      img.onload = null;
      img.onerror = null;
    };
  }, [url, crossOrigin]);
  // Until the effect has run for a new URL the old picture must not show.
  return state.url === (url ?? null) ? state : { url: url ?? null, image: null, status: url ? ("loading" as const) : ("idle" as const) };
}

/** The value, following changes only once they have settled for `delay` ms. */
export function useDebouncedValue<T>(value: T, delay: number): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const t = setTimeout(() => setSettled(value), delay);
    return () => clearTimeout(t);
  }, [value, delay]);
  return settled;
}

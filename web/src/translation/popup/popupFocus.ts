// When the popup closes by itself: only once the user has clicked into it
// (a focus at least 600 ms after it opened, so the window manager's own
// focus handling at mapping time does not count), 200 ms after it lost the
// focus. A popup the user never touched stays while they work elsewhere.
import { useEffect, useRef } from "react";

export const ENGAGE_AFTER_MS = 600;
export const BLUR_CLOSE_MS = 200;

export function useCloseOnBlur(close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;

  useEffect(() => {
    const started = Date.now();
    let engaged = false;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const cancel = () => {
      if (timer) clearTimeout(timer);
      timer = null;
    };
    const onFocus = () => {
      if (Date.now() - started < ENGAGE_AFTER_MS) return;
      engaged = true;
      cancel();
    };
    const onBlur = () => {
      cancel();
      timer = setTimeout(() => {
        timer = null;
        if (engaged && !document.hasFocus()) closeRef.current();
      }, BLUR_CLOSE_MS);
    };
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", onBlur);
    return () => {
      cancel();
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", onBlur);
    };
  }, []);
}

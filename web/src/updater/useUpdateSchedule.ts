// The automatic checks: once 3 s after the shell mounts, then every six
// hours unless the user put the update off.
import { useEffect } from "react";
import { useUpdateStore } from "./updateStore";

export const FIRST_CHECK_DELAY_MS = 3000;
export const CHECK_PERIOD_MS = 360 * 60 * 1000;

export function useUpdateSchedule(store = useUpdateStore): void {
  useEffect(() => {
    const first = setTimeout(() => void store.getState().checkForUpdate(), FIRST_CHECK_DELAY_MS);
    const period = setInterval(() => {
      if (!store.getState().dismissed) void store.getState().checkForUpdate();
    }, CHECK_PERIOD_MS);
    return () => {
      clearTimeout(first);
      clearInterval(period);
    };
  }, [store]);
}

// The updater check as the tray's request uses it: a forced check whose
// failure is told apart from "no update".
import { useUpdateStore, type CheckOutcome } from "../../updater";

export type { CheckOutcome };

export function forceCheckForUpdate(): Promise<CheckOutcome> {
  return useUpdateStore.getState().forceCheck();
}

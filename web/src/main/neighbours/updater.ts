// The updater check as the tray's request uses it.
import { invokePlugin } from "../../native";

/** True when an update was found; false for none, a check already running or a failed check. */
export async function forceCheckForUpdate(): Promise<boolean> {
  try {
    return (await invokePlugin("updater", "check")) != null;
  } catch {
    return false;
  }
}

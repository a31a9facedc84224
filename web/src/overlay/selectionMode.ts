// How a drawn rectangle is taken: at once ("quick") or after adjusting. Read
// from the persisted settings at the moment of release.

export type RegionSelectionMode = "quick" | "adjust";

const SETTINGS_KEY = "quorvane-settings";

export function readRegionSelectionMode(storage: Storage | undefined = globalThis.localStorage): RegionSelectionMode {
  try {
    const raw = storage?.getItem(SETTINGS_KEY);
    if (!raw) return "quick";
    const parsed = JSON.parse(raw) as { state?: { regionSelectionMode?: unknown } };
    const mode = parsed?.state?.regionSelectionMode;
    if (mode === undefined || mode === "quick") return "quick";
    return "adjust";
  } catch {
    return "quick";
  }
}

// Templates are the one store that can outgrow local storage (pictures in
// watermarks and backgrounds), so its writes are read back and checked.
import { toast } from "../../ui";

export const TEMPLATES_KEY = "quorvane-templates";
export const TEMPLATES_VERSION = 1;

export function getStorageUsage(): { usedBytes: number; usedKB: number } {
  let usedBytes = 0;
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key === null) continue;
      usedBytes += key.length + (localStorage.getItem(key)?.length ?? 0);
    }
  } catch {
    // no storage: nothing used
  }
  return { usedBytes, usedKB: Math.round((usedBytes / 1024) * 10) / 10 };
}

export function isQuotaError(error: unknown): boolean {
  if (typeof error !== "object" || error === null) return false;
  const { code, name } = error as { code?: unknown; name?: unknown };
  return code === 22 || code === 1014 || name === "QuotaExceededError" || name === "NS_ERROR_DOM_QUOTA_REACHED";
}

export function showStorageError(error: unknown): void {
  const { usedKB } = getStorageUsage();
  toast.error(
    "Templates",
    isQuotaError(error)
      ? `Storage is full (${usedKB} KB used). Delete some templates and try again.`
      : `Failed to save templates to local storage (${usedKB} KB used).`,
  );
}

/** Whether the stored record holds every expected id; true where the page has no storage. */
export function storedTemplatesContain(ids: readonly string[]): boolean {
  let storage: Storage;
  try {
    storage = localStorage;
    if (!storage) return true;
  } catch {
    return true;
  }
  try {
    const raw = storage.getItem(TEMPLATES_KEY);
    if (raw === null) return false;
    const parsed = JSON.parse(raw) as { state?: { userTemplates?: unknown } } | null;
    const list = parsed?.state?.userTemplates;
    if (!Array.isArray(list)) return false;
    const stored = new Set(list.map((t) => (t && typeof t === "object" ? (t as { id?: unknown }).id : undefined)));
    return ids.every((id) => stored.has(id));
  } catch {
    return false;
  }
}

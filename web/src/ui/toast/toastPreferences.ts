// The two settings the toasts read at the moment of each call. The settings
// store registers itself as the source; until then (and on pages without it)
// the persisted "quorvane-settings" value is read directly.

export interface ToastPreferences {
  showNotifications: boolean;
  /** Seconds, 2..10. */
  toastDuration: number;
}

const DEFAULTS: ToastPreferences = { showNotifications: true, toastDuration: 5 };
const SETTINGS_KEY = "quorvane-settings";

type Source = () => Partial<ToastPreferences> | null | undefined;
let source: Source | null = null;

export function setToastPreferencesSource(next: Source | null): void {
  source = next;
}

function fromStorage(): Partial<ToastPreferences> | null {
  try {
    const raw = localStorage.getItem(SETTINGS_KEY);
    if (!raw) return null;
    const parsed = JSON.parse(raw) as { state?: Partial<ToastPreferences> } | null;
    return parsed?.state ?? null;
  } catch {
    return null;
  }
}

export function readToastPreferences(): ToastPreferences {
  let values: Partial<ToastPreferences> | null | undefined;
  try {
    values = source ? source() : fromStorage();
  } catch {
    values = null;
  }
  const show = values?.showNotifications;
  const seconds = values?.toastDuration;
  return {
    showNotifications: typeof show === "boolean" ? show : DEFAULTS.showNotifications,
    toastDuration:
      typeof seconds === "number" && Number.isFinite(seconds)
        ? Math.min(10, Math.max(2, seconds))
        : DEFAULTS.toastDuration,
  };
}

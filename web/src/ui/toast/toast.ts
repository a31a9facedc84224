import { readToastPreferences } from "./toastPreferences";
import { useToastStore } from "./toastStore";

export interface ToastOptions {
  /** Skip the toast when the user turned notifications off. */
  respectPreference?: boolean;
}

export type ToastExtra = string | { filePath?: string; linkUrl?: string; linkLabel?: string };

const ERROR_MIN_SECONDS = 7;
const DONE_PROGRESS_MS = 3000;

function skipped(options?: ToastOptions): boolean {
  return options?.respectPreference === true && !readToastPreferences().showNotifications;
}

/** What the page calls to report results; never throws to its caller. */
export const toast = {
  success(title: string, message?: string, extra?: ToastExtra, options?: ToastOptions): void {
    if (skipped(options)) return;
    const links =
      typeof extra === "string"
        ? { filePath: extra }
        : { filePath: extra?.filePath, linkUrl: extra?.linkUrl, linkLabel: extra?.linkLabel };
    useToastStore.getState().addToast({
      type: "success",
      title,
      message,
      ...links,
      duration: readToastPreferences().toastDuration * 1000,
    });
  },

  error(title: string, message?: string): void {
    const seconds = Math.max(readToastPreferences().toastDuration, ERROR_MIN_SECONDS);
    useToastStore.getState().addToast({ type: "error", title, message, duration: seconds * 1000 });
  },

  info(title: string, message?: string, options?: ToastOptions): void {
    if (skipped(options)) return;
    useToastStore.getState().addToast({
      type: "info",
      title,
      message,
      duration: readToastPreferences().toastDuration * 1000,
    });
  },

  loading(title: string, messageOrOptions?: string | { id?: string }): string {
    const id = typeof messageOrOptions === "object" ? messageOrOptions.id : undefined;
    const message = typeof messageOrOptions === "string" ? messageOrOptions : undefined;
    return useToastStore.getState().upsertToast({ id, type: "loading", title, message, duration: 0 });
  },

  progress(title: string, message: string | undefined, percent: number, id: string): string {
    return useToastStore.getState().upsertToast({
      id,
      type: "progress",
      title,
      message,
      progress: percent,
      duration: percent >= 100 ? DONE_PROGRESS_MS : null,
    });
  },

  dismiss(id: string): void {
    useToastStore.getState().removeToast(id);
  },
};

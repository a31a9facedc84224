// The main page's start-up pushes to the core and its window setup.
import { useEffect, useState } from "react";
import { recordSupportTrace } from "../lib/supportTrace";
import { getCurrentWindow, invoke, listen } from "../native";
import { toast } from "../ui";
import { getSettings, useSettings } from "./neighbours/settings";
import { releaseMonitorPickerBeforeHide } from "./pickers/releaseMonitorPicker";
import { applyTheme } from "./theme";

/** After two frames the page has painted: only then may the core show the window. */
export function useReadySignal(inShell: boolean): void {
  useEffect(() => {
    if (!inShell) return;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => {
        second = 0;
        recordSupportTrace("app.ui.ready");
        invoke("mark_main_window_ready").catch((e) => console.error("Failed to reveal main window:", e));
      });
    });
    return () => {
      cancelAnimationFrame(first);
      if (second) cancelAnimationFrame(second);
    };
  }, [inShell]);
}

export type StartupStatus = "checking" | "ready";

export function usePermissionCheck(): StartupStatus {
  const [status, setStatus] = useState<StartupStatus>("checking");
  useEffect(() => {
    let live = true;
    Promise.all([invoke("check_screen_permission"), invoke("check_accessibility_permission")])
      .catch((e) => console.error("Failed to check permissions:", e))
      .finally(() => {
        if (live) setStatus("ready");
      });
    return () => {
      live = false;
    };
  }, []);
  return status;
}

export function useThemeSync(inShell: boolean): void {
  const theme = useSettings((s) => s.theme);
  useEffect(() => applyTheme(theme, inShell), [theme, inShell]);
}

export function useCloseToTraySync(inShell: boolean): void {
  const closeToTray = useSettings((s) => s.closeToTray);
  useEffect(() => {
    if (!inShell) return;
    invoke("set_close_to_tray", { value: closeToTray }).catch((e) => console.error("Failed to sync close to tray:", e));
  }, [inShell, closeToTray]);
}

/** The core's event when a close request hid the main window. */
export const CLOSE_REQUESTED_EVENT = "close-requested";

/**
 * A close of the main window sends it to the tray while `closeToTray` is on:
 * a full-screen pick waiting in the monitor picker is released first, and a
 * window that cannot be hidden is closed rather than left on screen.
 */
export function useCloseRequestHandling(inShell: boolean): void {
  const closeToTray = useSettings((s) => s.closeToTray);
  useEffect(() => {
    if (!inShell || !closeToTray) return;
    let unlisten: (() => void) | undefined;
    let disposed = false;
    const onClose = async () => {
      if (!(await releaseMonitorPickerBeforeHide())) return;
      try {
        await invoke("hide_to_tray");
      } catch (e) {
        console.error("hide_to_tray failed, forcing close:", e);
        await getCurrentWindow().destroy();
      }
    };
    listen(CLOSE_REQUESTED_EVENT, () => void onClose().catch((e) => console.error("Close handling failed:", e))).then(
      (fn) => (disposed ? fn() : (unlisten = fn)),
      (e) => console.error("Failed to listen for close requests:", e),
    );
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, [inShell, closeToTray]);
}

/** The pushes made once per start: always-on-top, start-minimized and the tray language. */
export function useStartupPushes(inShell: boolean): void {
  useEffect(() => {
    if (!inShell) return;
    const settings = getSettings();
    if (settings.alwaysOnTop) {
      getCurrentWindow()
        .setAlwaysOnTop(true)
        .catch((e) => {
          console.error("Failed to apply always on top setting:", e);
          toast.error("Error", "Failed to apply always on top setting");
          getSettings().setAlwaysOnTop(false);
        });
    }
    invoke("set_start_minimized", { value: settings.startMinimized }).catch((e) =>
      console.error("Failed to sync start minimized:", e),
    );
    invoke("update_tray_language", { language: settings.language }).catch((e) =>
      console.error("Failed to sync tray language on startup:", e),
    );
  }, [inShell]);
}

// Wrappers of the screen-capture, overlay and window commands that the
// capture flow uses. Captured images come back as the decoded PNG bytes.
import { errorText, getCurrentWindow, invoke, listen, type UnlistenFn } from "../native";
import { continuationsEqual, type CaptureContinuation } from "./continuation";

export const OVERLAY_READY_TIMEOUT_MS = 10_000;
export const DEFAULT_THUMBNAIL_SIZE = 200;

export interface MonitorRecord {
  id: number;
  name: string;
  width: number;
  height: number;
  x: number;
  y: number;
  is_primary: boolean;
  scale_factor: number;
}

export interface WindowRecord {
  id: number;
  app_name: string;
  title: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** How long the window manager needs to take the hidden main window off screen. */
export function hideDelayMs(): number {
  return navigator.userAgent.toLowerCase().includes("win") ? 200 : 50;
}

export function base64ToBytes(base64: string): Uint8Array {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function pngCommand(cmd: string, args: Record<string, unknown>): Promise<Uint8Array> {
  return base64ToBytes(await invoke<string>(cmd, args));
}

export function captureFullscreenBytes(continuation: CaptureContinuation): Promise<Uint8Array> {
  return pngCommand("capture_fullscreen", { continuation });
}

export function captureMonitorBytes(continuation: CaptureContinuation, monitorId: number): Promise<Uint8Array> {
  return pngCommand("capture_monitor", { continuation, monitorId });
}

export function captureAllMonitorsBytes(continuation: CaptureContinuation): Promise<Uint8Array> {
  return pngCommand("capture_all_monitors_combined", { continuation });
}

export function captureWindowBytes(continuation: CaptureContinuation, windowId: number): Promise<Uint8Array> {
  return pngCommand("capture_window", { continuation, windowId });
}

export function listWindows(): Promise<WindowRecord[]> {
  return invoke<WindowRecord[]>("get_windows");
}

export function getWindowThumbnail(windowId: number, maxSize = DEFAULT_THUMBNAIL_SIZE): Promise<string> {
  return invoke<string>("get_window_thumbnail", { windowId, maxSize });
}

export function listMonitors(): Promise<MonitorRecord[]> {
  return invoke<MonitorRecord[]>("get_monitors");
}

export function getCursorMonitor(): Promise<MonitorRecord> {
  return invoke<MonitorRecord>("get_cursor_monitor");
}

export function isWaylandSession(): Promise<boolean> {
  return invoke<boolean>("is_wayland_session");
}

export function checkWayland(): Promise<string | null> {
  return invoke<string | null>("check_wayland");
}

export function getOverlayCaptureContinuation(): Promise<CaptureContinuation | null> {
  return invoke<CaptureContinuation | null>("get_overlay_capture_continuation");
}

export function closeOverlayCapture(continuation: CaptureContinuation): Promise<boolean> {
  return invoke<boolean>("close_overlay_capture", { continuation });
}

export function getScreenshotData(windowLabel: string, continuation: CaptureContinuation): Promise<string | null> {
  return invoke<string | null>("get_screenshot_data", { windowLabel, continuation });
}

export function clearScreenshotData(windowLabel: string, continuation: CaptureContinuation): Promise<void> {
  return invoke<void>("clear_screenshot_data", { windowLabel, continuation });
}

export function showThumbnailWindow(): Promise<void> {
  return invoke<void>("show_thumbnail_window");
}

/** Shows and focuses the main window; never fails. */
export async function restoreMainWindow(): Promise<void> {
  try {
    await invoke("show_window");
    await getCurrentWindow().setFocus();
  } catch {
    // Nothing more can be done for a window that refuses to come back.
  }
}

/** Runs a capture with the main window out of the picture, and brings it back whatever happens. */
export async function withMainWindowHidden<T>(task: () => Promise<T>): Promise<T> {
  const win = getCurrentWindow();
  await invoke("hide_window");
  await sleep(hideDelayMs());
  try {
    return await task();
  } finally {
    await invoke("show_window");
    await win.setFocus().catch(() => undefined);
  }
}

export type FullscreenMode = "all" | "primary" | "cursor" | string;

export function captureFullscreenByMode(mode: FullscreenMode, continuation: CaptureContinuation): Promise<Uint8Array> {
  return withMainWindowHidden(async () => {
    if (mode === "all") return captureAllMonitorsBytes(continuation);
    if (mode === "primary") return captureFullscreenBytes(continuation);
    const monitor = await getCursorMonitor();
    return captureMonitorBytes(continuation, monitor.id);
  });
}

interface OverlayReadyPayload {
  windowLabel?: string;
  continuation?: CaptureContinuation;
}

/**
 * Starts the overlays and waits until one of them reports ready for this
 * capture. On failure it closes this capture's overlays and brings the main
 * window back; when it cannot prove them closed the failure says "termination
 * is pending" so that the caller leaves the capture to the core's clean-up.
 */
export async function waitForOverlayReady(
  continuation: CaptureContinuation,
  start: () => Promise<unknown>,
): Promise<void> {
  let markReady: () => void = () => undefined;
  const ready = new Promise<void>((resolve) => {
    markReady = resolve;
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  let unlisten: UnlistenFn | undefined;
  let finished = false;
  try {
    const subscription = listen<OverlayReadyPayload>("overlay-window-ready", (event) => {
      if (continuationsEqual(event.payload?.continuation, continuation)) markReady();
    });
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error("Capture overlay did not become ready")), OVERLAY_READY_TIMEOUT_MS);
    });
    const sequence = (async () => {
      unlisten = await subscription;
      if (finished) unlisten();
      await start();
      await ready;
    })();
    // The race reports the failure; a late one after the time-out is not news.
    sequence.catch(() => undefined);
    try {
      await Promise.race([sequence, timeout]);
    } catch (startupError) {
      let closingError: string | null = null;
      try {
        if (!(await closeOverlayCapture(continuation))) closingError = "Exact overlay ownership was not confirmed";
      } catch (e) {
        closingError = errorText(e);
      }
      await restoreMainWindow();
      if (closingError !== null) {
        throw new Error(
          `Capture overlay termination is pending: ${closingError}; startup error: ${errorText(startupError)}`,
        );
      }
      throw startupError;
    }
  } finally {
    finished = true;
    if (timer !== undefined) clearTimeout(timer);
    markReady();
    unlisten?.();
  }
}

export function showOverlaysOnAllMonitors(continuation: CaptureContinuation): Promise<void> {
  return waitForOverlayReady(continuation, () => invoke("show_overlay_window_all_monitors", { continuation }));
}

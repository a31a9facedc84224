// The overlay page's conversation with the core: only about its own window
// and capture.
import { bridge, emit, getCurrentWindow, invoke } from "../native";
import type { CaptureContinuation } from "../capture/continuation";

export interface OverlayMonitor {
  id: number;
  width: number;
  height: number;
  x: number;
  y: number;
}

export function windowLabel(): string {
  return bridge().label;
}

const own = (continuation: CaptureContinuation) => ({ windowLabel: windowLabel(), continuation });

export const overlayClient = {
  continuation: () => invoke<CaptureContinuation | null>("get_overlay_capture_continuation"),
  screenshot: (c: CaptureContinuation) => invoke<string | null>("get_screenshot_data", own(c)),
  takeScreenshot: (c: CaptureContinuation) => invoke<string | null>("take_screenshot_data", own(c)),
  clearScreenshot: (c: CaptureContinuation) => invoke<null>("clear_screenshot_data", own(c)),
  monitor: (c: CaptureContinuation) => invoke<OverlayMonitor | null>("get_overlay_monitor_for_window", own(c)),
  close: (c: CaptureContinuation) => invoke<boolean>("close_overlay_window", own(c)),
  ready: (c: CaptureContinuation) => emit("overlay-window-ready", own(c)),
  emit,
  window: () => getCurrentWindow(),
};

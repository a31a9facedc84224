// The core's scrolling-capture and recording-chrome commands.
import type { CaptureContinuation } from "../capture";
import { invoke } from "../native";
import type { RecordingRegion } from "./recordingStore";

export type ScrollCaptureStatus =
  | { state: "idle" }
  | { state: "capturing"; elapsed_ms: number; frame_count: number; unique_frames: number }
  | { state: "stitching"; progress_pct: number }
  | { state: "done" }
  | { state: "error"; message: string };

export function startScrollCapture(region: RecordingRegion, continuation: CaptureContinuation): Promise<void> {
  const { monitorId, x, y, width, height } = region;
  return invoke<void>("start_scroll_capture", { monitorId, x, y, width, height, continuation });
}

export function stopScrollCapture(continuation: CaptureContinuation): Promise<string> {
  return invoke<string>("stop_scroll_capture", { continuation });
}

export function cancelScrollCapture(continuation: CaptureContinuation): Promise<void> {
  return invoke<void>("cancel_scroll_capture", { continuation });
}

export function getScrollCaptureStatus(): Promise<ScrollCaptureStatus> {
  return invoke<ScrollCaptureStatus>("get_scroll_capture_status");
}

interface MonitorGeometry {
  id: number;
  x: number;
  y: number;
}

/**
 * The region in desktop pixels: the overlay reports it relative to its
 * monitor (or to the desktop's top-left corner for all monitors), while the
 * chrome is placed on the desktop.
 */
export async function desktopRegion(region: RecordingRegion): Promise<RecordingRegion> {
  const monitors = await invoke<MonitorGeometry[]>("get_monitors");
  let origin = { x: 0, y: 0 };
  if (region.monitorId >= 0) {
    const monitor = monitors.find((m) => m.id === region.monitorId);
    if (monitor) origin = monitor;
  } else if (monitors.length > 0) {
    origin = { x: Math.min(...monitors.map((m) => m.x)), y: Math.min(...monitors.map((m) => m.y)) };
  }
  return { ...region, x: region.x + origin.x, y: region.y + origin.y };
}

export async function showScrollChrome(region: RecordingRegion): Promise<void> {
  const desktop = await desktopRegion(region);
  const args = { regionX: desktop.x, regionY: desktop.y, regionWidth: desktop.width, regionHeight: desktop.height };
  await invoke("show_scrolling_toolbar", args);
  await invoke("show_recording_border", args);
}

/** Closes the toolbar and the border; failures are ignored. */
export async function closeScrollChrome(): Promise<void> {
  await invoke("close_scrolling_toolbar").catch(() => undefined);
  await invoke("close_recording_border").catch(() => undefined);
}

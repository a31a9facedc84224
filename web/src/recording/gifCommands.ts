// The core's GIF recording commands and the GIF recording's chrome.
import type { CaptureContinuation } from "../capture";
import { invoke } from "../native";
import type { RecordingRegion } from "./recordingStore";
import { desktopRegion } from "./scrollCommands";

export type RecordingStatus =
  | { state: "idle" }
  | { state: "recording"; elapsed_ms: number; frame_count: number }
  | { state: "encoding" }
  | { state: "done" }
  | { state: "error"; message: string };

export function startGifRecording(
  region: RecordingRegion,
  continuation: CaptureContinuation,
  fps: number,
  maxSeconds: number,
): Promise<void> {
  const { monitorId, x, y, width, height } = region;
  return invoke<void>("start_gif_recording", { monitorId, x, y, width, height, fps, maxSeconds, continuation });
}

/** The animation as "data:image/gif;base64,…". */
export function stopGifRecording(continuation: CaptureContinuation): Promise<string> {
  return invoke<string>("stop_gif_recording", { continuation });
}

export function cancelGifRecording(continuation: CaptureContinuation): Promise<void> {
  return invoke<void>("cancel_gif_recording", { continuation });
}

export function getRecordingStatus(): Promise<RecordingStatus> {
  return invoke<RecordingStatus>("get_recording_status");
}

/** The toolbar and the border, placed on the desktop around the region. */
export async function showGifChrome(region: RecordingRegion): Promise<void> {
  const desktop = await desktopRegion(region);
  const args = { regionX: desktop.x, regionY: desktop.y, regionWidth: desktop.width, regionHeight: desktop.height };
  await invoke("show_recording_toolbar", args);
  await invoke("show_recording_border", args);
}

/** Closes the toolbar and the border; failures are ignored. */
export async function closeGifChrome(): Promise<void> {
  await invoke("close_recording_toolbar").catch(() => undefined);
  await invoke("close_recording_border").catch(() => undefined);
}

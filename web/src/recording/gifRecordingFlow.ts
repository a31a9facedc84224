// The main page's side of a GIF recording, from the region the user picked
// to the finished animation: the optional countdown, start, toolbar and
// border, progress and the time limit, stop with the encoding, cancel, and
// the session's outcome for the coordinator.
import {
  cancelCapture,
  clearScreenshotData,
  continuationsEqual,
  isCleanupPendingError,
  transitionCapture,
  type CaptureContinuation,
} from "../capture";
import { recordSupportTrace } from "../lib/supportTrace";
import { invoke } from "../native";
import { useSettingsStore } from "../stores/settingsStore";
import { acknowledge, acknowledgeLogged, cancelRecording, endFailedStart, messageOf, showError, showWindow } from "./flowSteps";
import {
  cancelGifRecording,
  closeGifChrome,
  getRecordingStatus,
  showGifChrome,
  startGifRecording,
  stopGifRecording,
} from "./gifCommands";
import { useRecordingStore, type RecordingRegion } from "./recordingStore";
import type { RegionSelectedPayload } from "./scrollCaptureFlow";

const store = () => useRecordingStore.getState();

function gifContinuation(): CaptureContinuation | null {
  const c = store().continuation;
  return c && c.action === "gif" ? c : null;
}

/** The store serves this event's GIF session. */
function matches(payload: { continuation?: CaptureContinuation } | undefined): CaptureContinuation | null {
  const c = gifContinuation();
  if (store().captureMode !== "gif" || !c || !continuationsEqual(payload?.continuation, c)) return null;
  return c;
}

async function cancelSession(continuation: CaptureContinuation) {
  const reply = await cancelCapture(continuation.requestId);
  if (reply.status === "released") store().resetRecording();
  return reply;
}

export class GifRecordingFlow {
  private stopping = false;

  async onRegionSelected(payload: RegionSelectedPayload): Promise<void> {
    const c = matches(payload);
    if (!c || store().status !== "selecting" || !payload.windowLabel) return;
    const region: RecordingRegion = {
      x: payload.x,
      y: payload.y,
      width: payload.width,
      height: payload.height,
      monitorId: payload.monitorId ?? -1,
    };
    store().setRegion(region);
    await clearScreenshotData(payload.windowLabel, c).catch((e) => console.error("[GifRecording] clear", e));
    await invoke("hide_window").catch((e) => console.error("[GifRecording] hide_window", e));
    const delay = useSettingsStore.getState().captureDelay;
    if (delay > 0) {
      store().setStatus("countdown");
      try {
        await invoke("show_countdown_window", { seconds: delay, continuation: c });
      } catch (e) {
        await this.failStart(c, e);
      }
      return;
    }
    await this.startRecording(region, c);
  }

  async onSelectionCancelled(payload: { continuation?: CaptureContinuation }): Promise<void> {
    const c = matches(payload);
    if (!c || store().status !== "selecting") return;
    await this.endBeforeRecording(c);
  }

  async onCountdownComplete(payload: { continuation?: CaptureContinuation }): Promise<void> {
    const c = matches(payload);
    const region = store().region;
    if (!c || store().status !== "countdown" || !region) return;
    await this.startRecording(region, c);
  }

  async onCountdownCancel(payload: { continuation?: CaptureContinuation }): Promise<void> {
    const c = matches(payload);
    if (!c || store().status !== "countdown") return;
    await this.endBeforeRecording(c);
  }

  private async endBeforeRecording(c: CaptureContinuation): Promise<void> {
    await closeGifChrome();
    const reply = await cancelSession(c).catch((e) => {
      console.error("[GifRecording] cancel session", e);
      return null;
    });
    if (reply?.status === "released") await showWindow();
  }

  async startRecording(region: RecordingRegion, c: CaptureContinuation): Promise<void> {
    try {
      await transitionCapture(c.requestId, "capturing");
      await invoke("hide_window");
      const { gifFps, gifMaxSeconds } = useSettingsStore.getState();
      await startGifRecording(region, c, gifFps, gifMaxSeconds);
      store().setStatus("recording");
      await showGifChrome(region);
    } catch (e) {
      await this.failStart(c, e);
    }
  }

  private async failStart(c: CaptureContinuation, e: unknown): Promise<void> {
    await endFailedStart(c, e, closeGifChrome, (message) => store().setError(message));
  }

  /** One status poll; a failed call is left to the next one. */
  async poll(): Promise<void> {
    let status;
    try {
      status = await getRecordingStatus();
    } catch {
      return;
    }
    const s = store();
    if (status.state === "recording") {
      const seconds = Math.floor(status.elapsed_ms / 1000);
      s.setRecordingProgress(seconds, status.frame_count);
      if (seconds >= useSettingsStore.getState().gifMaxSeconds && !this.stopping) await this.stop();
    } else if (status.state === "encoding") {
      s.setStatus("encoding");
    } else if (status.state === "error") {
      await closeGifChrome();
      const c = gifContinuation();
      if (c) await acknowledgeLogged(c, "deliveryFailed");
      // Also after a failed acknowledgement: the status leaves "recording",
      // so the poll ends instead of repeating it every tick.
      store().setError(status.message);
    }
  }

  isStopping(): boolean {
    return this.stopping;
  }

  async onToolbarStop(): Promise<void> {
    recordSupportTrace("gif.main.stop_event_received");
    await this.stop();
  }

  async stop(): Promise<void> {
    if (this.stopping) return;
    const c = gifContinuation();
    if (!c) return;
    this.stopping = true;
    recordSupportTrace("gif.main.stop_started");
    store().setStatus("encoding");
    try {
      recordSupportTrace("gif.main.before_native_stop");
      const dataUrl = await stopGifRecording(c);
      recordSupportTrace("gif.main.after_native_stop", `data_url_chars=${dataUrl.length}`);
      store().setGifDataUrl(dataUrl);
      store().setStatus("done");
      await closeGifChrome();
      await invoke("show_window");
      await acknowledge(c, "delivered");
    } catch (e) {
      const message = messageOf(e);
      recordSupportTrace("gif.main.stop_error", message);
      if (!isCleanupPendingError(e)) {
        await acknowledgeLogged(c, "deliveryFailed");
        store().setError(message);
      }
      await showWindow();
      showError(message);
      await closeGifChrome();
      console.error("GIF stop error:", message);
    } finally {
      this.stopping = false;
      recordSupportTrace("gif.main.stop_finished");
    }
  }

  async cancel(): Promise<void> {
    const c = gifContinuation();
    if (!c) return;
    await cancelRecording(() => cancelGifRecording(c), () => cancelSession(c), closeGifChrome);
  }
}

/** While a recording runs its status is asked for this often. */
export const GIF_POLL_MS = 250;

export function shouldPollGif(captureMode: string | null, status: string): boolean {
  return captureMode === "gif" && status === "recording";
}

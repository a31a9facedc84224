// The main page's side of a scrolling capture, from the region the user
// picked to the stitched image in the editor: start, toolbar and border,
// progress, stop (from the toolbar or the core's own frame limit), cancel,
// and the session's outcome for the coordinator.
import {
  cancelCapture,
  continuationsEqual,
  isCleanupPendingError,
  transitionCapture,
  type CaptureContinuation,
  clearScreenshotData,
} from "../capture";
import { invoke } from "../native";
import { acknowledge, acknowledgeLogged, cancelRecording, endFailedStart, messageOf, showError, showWindow } from "./flowSteps";
import { openImageInEditor } from "../main/neighbours/editor";
import { useRecordingStore, type RecordingRegion } from "./recordingStore";
import { cleanupScrollCaptureResult, loadScrollResultBytes, readPngSize, scrollResultPath } from "./scrollResult";
import {
  cancelScrollCapture,
  closeScrollChrome,
  getScrollCaptureStatus,
  showScrollChrome,
  startScrollCapture,
  stopScrollCapture,
} from "./scrollCommands";

export interface RegionSelectedPayload {
  x: number;
  y: number;
  width: number;
  height: number;
  monitorId?: number | null;
  windowLabel?: string;
  continuation?: CaptureContinuation;
}

const store = () => useRecordingStore.getState();

function scrollContinuation(): CaptureContinuation | null {
  const c = store().continuation;
  return c && c.action === "scroll" ? c : null;
}

async function cancelSession(continuation: CaptureContinuation) {
  const reply = await cancelCapture(continuation.requestId);
  if (reply.status === "released") store().resetScrollCapture();
  return reply;
}

export class ScrollCaptureFlow {
  private stopping = false;

  async onRegionSelected(payload: RegionSelectedPayload): Promise<void> {
    const s = store();
    const c = scrollContinuation();
    if (s.captureMode !== "scroll" || s.scrollStatus !== "selecting" || !c || !payload.windowLabel) return;
    if (!continuationsEqual(payload.continuation, c)) return;
    const region: RecordingRegion = {
      x: payload.x,
      y: payload.y,
      width: payload.width,
      height: payload.height,
      monitorId: payload.monitorId ?? -1,
    };
    s.setRegion(region);
    await clearScreenshotData(payload.windowLabel, c).catch((e) => console.error("[ScrollCapture] clear", e));
    await this.startScroll(region, c);
  }

  async startScroll(region: RecordingRegion, c: CaptureContinuation): Promise<void> {
    try {
      await transitionCapture(c.requestId, "capturing");
      await invoke("hide_window");
      await startScrollCapture(region, c);
      store().setScrollCapturing();
      await showScrollChrome(region);
    } catch (e) {
      await endFailedStart(c, e, closeScrollChrome, (message) => store().setScrollError(message));
    }
  }

  async stopScroll(): Promise<void> {
    if (this.stopping) return;
    const c = scrollContinuation();
    if (!c) return;
    this.stopping = true;
    try {
      store().setScrollStitching();
      const result = await stopScrollCapture(c);
      store().setScrollResult(result);
      await this.loadScrollResult(result);
      await closeScrollChrome();
      await invoke("show_window");
      await acknowledge(c, "delivered");
    } catch (e) {
      const message = messageOf(e);
      if (!isCleanupPendingError(e)) {
        await acknowledgeLogged(c, "deliveryFailed");
        store().setScrollError(message);
      }
      await closeScrollChrome();
      await showWindow();
      showError(message);
      console.error("Scroll capture stop error:", message);
    } finally {
      this.stopping = false;
    }
  }

  async loadScrollResult(result: string): Promise<void> {
    const path = scrollResultPath(result);
    try {
      const bytes = await loadScrollResultBytes(result);
      const { width, height } = await readPngSize(bytes);
      // Crop and recognised words of the previous image go, then a fit.
      openImageInEditor(bytes, width, height);
    } finally {
      if (path !== null) {
        await cleanupScrollCaptureResult(path).catch((e) =>
          console.warn("Failed to clean up scroll capture temp file:", e),
        );
      }
    }
  }

  async cancelScroll(): Promise<void> {
    const c = scrollContinuation();
    if (!c) return;
    await cancelRecording(() => cancelScrollCapture(c), () => cancelSession(c), closeScrollChrome);
  }

  async onSelectionCancelled(payload: { continuation?: CaptureContinuation }): Promise<void> {
    const s = store();
    const c = scrollContinuation();
    if (s.captureMode !== "scroll" || s.scrollStatus !== "selecting" || !c) return;
    if (!continuationsEqual(payload.continuation, c)) return;
    await closeScrollChrome();
    const reply = await cancelSession(c).catch((e) => {
      console.error("[ScrollCapture] cancel session", e);
      return null;
    });
    if (reply?.status === "released") await showWindow();
  }

  async onAutoStopped(payload: { continuation?: CaptureContinuation }): Promise<void> {
    const c = scrollContinuation();
    if (!c || !continuationsEqual(payload?.continuation, c)) return;
    await this.stopScroll();
  }

  /** One status poll; failures are left to the next one. */
  async poll(): Promise<void> {
    try {
      const status = await getScrollCaptureStatus();
      const s = store();
      if (status.state === "capturing") {
        s.setScrollProgress(status.frame_count, status.unique_frames, status.elapsed_ms);
      } else if (status.state === "stitching") {
        s.setScrollStitching();
      } else if (status.state === "error") {
        const c = scrollContinuation();
        if (c) await acknowledgeLogged(c, "deliveryFailed");
        store().setScrollError(status.message);
        await closeScrollChrome();
        await showWindow();
      }
    } catch {
      // The next tick asks again.
    }
  }
}

/** While a capture runs or stitches, its status is asked for this often. */
export const SCROLL_POLL_MS = 250;

export function shouldPoll(captureMode: string | null, scrollStatus: string): boolean {
  return captureMode === "scroll" && (scrollStatus === "capturing" || scrollStatus === "stitching");
}

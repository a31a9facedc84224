// The main page's capture controller: every capture request becomes one
// session of the core's coordinator, driven until the image or selection
// comes back (delivery.ts takes it from there) or the start fails and the
// session is ended.
import {
  cancelCapture,
  captureFullscreenByMode,
  continuationsEqual,
  isCleanupPendingError,
  restoreMainWindow,
  showOverlaysOnAllMonitors,
  sleep,
  startCaptureSession,
  transitionCapture,
  type AcknowledgeOutcome,
  type CaptureAction,
  type CaptureContinuation,
  type CaptureStartOutcome,
} from "../../capture";
import i18n from "../../i18n";
import { getCurrentWindow, invoke, windowByLabel } from "../../native";
import { useUIStore } from "../../stores/uiStore";
import { notifyUser, toast } from "../../ui";
import { openImageInEditor } from "../neighbours/editor";
import { recording } from "../neighbours/recording";
import { getSettings } from "../neighbours/settings";
import { getImageSize } from "./images";
import { logError } from "./log";
import { acknowledgeFailure, endFailedCapture, outcomeForError } from "./sessionEnd";
import { newRequestId } from "./uuid";

export interface CaptureRequest {
  action: CaptureAction;
  continuation: CaptureContinuation;
}

export interface ControllerState {
  awaitedOverlayContinuation: CaptureContinuation | null;
  pendingDelayedRequest: CaptureRequest | null;
  lastBeautifiedImage: string | null;
  regionDeliveryBusy: boolean;
}

export function createControllerState(): ControllerState {
  return { awaitedOverlayContinuation: null, pendingDelayedRequest: null, lastBeautifiedImage: null, regionDeliveryBusy: false };
}

/** Beautify-and-copy, supplied by the delivery half. */
export type BeautifyAndCopy = (bytes: Uint8Array, width: number, height: number) => Promise<void>;

const t = (key: string, defaultValue?: string) => i18n.t(key, defaultValue === undefined ? {} : { defaultValue });

/** A failure of a step whose outcome differs from the rest of its sequence. */
class StepFailure {
  constructor(readonly cause: unknown) {}
}

async function focusOwner(outcome: Exclude<CaptureStartOutcome, { status: "started" }>): Promise<void> {
  const label = outcome.status === "existingSession" ? outcome.lease.activeWindowLabel : outcome.windowLabel;
  if (!label) return;
  let win;
  try {
    win = windowByLabel(label);
  } catch (e) {
    logError("useHotkeys:resolveActiveCapture", e);
    return;
  }
  try {
    await win.show();
    await win.unminimize().catch(() => undefined);
    await win.setFocus();
  } catch (e) {
    logError("useHotkeys:focusActiveCapture", e);
  }
}

export class CaptureController {
  readonly state = createControllerState();

  constructor(private readonly beautifyAndCopy: BeautifyAndCopy) {}

  requestCapture = async (action: CaptureAction): Promise<CaptureStartOutcome> => {
    const outcome = await this.acquireOrFocusCapture(action);
    if (outcome.status !== "started") return outcome;
    const request = { action, continuation: outcome.continuation };
    if (action === "gif" || action === "scroll") await this.startRecordingSelection(request);
    else await this.scheduleCaptureStart(request);
    return outcome;
  };

  private async acquireOrFocusCapture(action: CaptureAction): Promise<CaptureStartOutcome> {
    const outcome = await startCaptureSession(action, newRequestId());
    if (outcome.status === "started") return outcome;
    await focusOwner(outcome);
    toast.info(
      t("messages:captureInProgress", "Capture in progress"),
      t("messages:finishOrCancelCurrentCapture", "Finish or cancel the current capture first"),
    );
    return outcome;
  }

  private async scheduleCaptureStart(request: CaptureRequest): Promise<void> {
    const delay = getSettings().captureDelay;
    if (!delay) return this.startCaptureAction(request);
    const { continuation } = request;
    const stillPending = () => continuationsEqual(this.state.pendingDelayedRequest?.continuation, continuation);
    this.state.pendingDelayedRequest = request;
    try {
      await invoke("hide_window");
      await sleep(navigator.userAgent.includes("Mac") ? 50 : 200);
      if (!stillPending()) return;
      await invoke("show_countdown_window", { seconds: delay, continuation });
    } catch (failure) {
      if (stillPending()) this.state.pendingDelayedRequest = null;
      await invoke("close_countdown_window", { continuation }).catch(() => undefined);
      await restoreMainWindow();
      await this.endFailedStart(request, "startupFailed", failure, false).catch((e) => logError("useHotkeys:countdown", e));
      throw failure;
    }
  }

  onCountdownComplete = (continuation: CaptureContinuation | undefined): void => {
    const pending = this.state.pendingDelayedRequest;
    if (!pending || !continuationsEqual(pending.continuation, continuation)) return;
    this.state.pendingDelayedRequest = null;
    this.startCaptureAction(pending).catch((e) => console.error("[countdown]", e));
  };

  onCountdownCancel = async (continuation: CaptureContinuation | undefined): Promise<void> => {
    const pending = this.state.pendingDelayedRequest;
    if (!pending || !continuationsEqual(pending.continuation, continuation)) return;
    this.state.pendingDelayedRequest = null;
    await cancelCapture(pending.continuation.requestId).catch(() => undefined);
    await restoreMainWindow();
  };

  /** Ends a start that failed: cancel for markup, else an acknowledgement, never both, nothing while clean-up is pending. */
  private async endFailedStart(
    { action, continuation }: CaptureRequest,
    outcome: AcknowledgeOutcome,
    failure: unknown,
    respectPendingCleanup = true,
  ): Promise<void> {
    if (respectPendingCleanup && isCleanupPendingError(failure)) return;
    if (action === "markup") await cancelCapture(continuation.requestId);
    else await acknowledgeFailure(continuation, outcome);
  }

  private clearAwaited(continuation: CaptureContinuation): void {
    if (continuationsEqual(this.state.awaitedOverlayContinuation, continuation)) this.state.awaitedOverlayContinuation = null;
  }

  private async showOverlays(continuation: CaptureContinuation): Promise<void> {
    this.state.awaitedOverlayContinuation = continuation;
    await showOverlaysOnAllMonitors(continuation);
  }

  async startCaptureAction(request: CaptureRequest): Promise<void> {
    const { action, continuation } = request;
    try {
      await transitionCapture(continuation.requestId, "capturing");
    } catch (failure) {
      await this.endFailedStart(request, "startupFailed", failure, false).catch((e) => logError("useHotkeys:startCapture", e));
      throw failure;
    }
    switch (action) {
      case "markup":
        return this.startMarkup(continuation);
      case "screen":
        return this.startScreen(continuation);
      case "region":
        return this.startRegion(continuation);
      case "window":
        return this.startWindow(continuation);
      case "ocr":
      case "translate":
      case "quick":
      case "beautify":
        return this.startOverlayAction(request);
      default:
        return;
    }
  }

  private async startMarkup(continuation: CaptureContinuation): Promise<void> {
    try {
      await transitionCapture(continuation.requestId, "selecting");
      await this.showOverlays(continuation);
    } catch (failure) {
      this.clearAwaited(continuation);
      await restoreMainWindow();
      if (!isCleanupPendingError(failure)) {
        await cancelCapture(continuation.requestId).catch((e) => logError("useHotkeys:captureMarkup", e));
      }
      throw failure;
    }
  }

  private async startScreen(continuation: CaptureContinuation): Promise<void> {
    const settings = getSettings();
    const mode = settings.fullscreenCaptureMode;
    try {
      if (mode === "ask") {
        try {
          await transitionCapture(continuation.requestId, "selecting");
          await invoke("show_window");
          await getCurrentWindow().setFocus();
          useUIStore.getState().openMonitorPicker("fullscreen", continuation);
        } catch (e) {
          throw new StepFailure(e);
        }
        return;
      }
      const bytes = await captureFullscreenByMode(mode, continuation);
      const { width, height } = await getImageSize(bytes);
      if (settings.autoCopyScreen) {
        await this.beautifyAndCopy(bytes, width, height);
      } else {
        openImageInEditor(bytes, width, height);
        setTimeout(() => {
          void notifyUser(t("messages:screenshotCaptured"), t("messages:readyToEdit"));
        }, 100);
      }
      await acknowledgeFailure(continuation, "delivered");
    } catch (thrown) {
      const fromAsk = thrown instanceof StepFailure;
      const failure = fromAsk ? thrown.cause : thrown;
      logError("useHotkeys:capture", failure);
      await restoreMainWindow();
      const outcome = fromAsk ? "startupFailed" : outcomeForError(failure);
      await endFailedCapture(continuation, outcome, failure).catch((e) => logError("useHotkeys:capture", e));
      throw failure;
    }
  }

  /** The move to "selecting" of a region or window capture; its failure is a failed start. */
  private async toSelecting(continuation: CaptureContinuation, context: string): Promise<void> {
    try {
      await transitionCapture(continuation.requestId, "selecting");
    } catch (failure) {
      await endFailedCapture(continuation, "startupFailed", failure).catch((e) => logError(context, e));
      throw failure;
    }
  }

  private async startRegion(continuation: CaptureContinuation): Promise<void> {
    await this.toSelecting(continuation, "useHotkeys:captureRegion");
    try {
      await this.showOverlays(continuation);
    } catch (failure) {
      logError("useHotkeys:captureRegion", failure);
      await restoreMainWindow();
      const outcome = outcomeForError(failure) === "permissionDenied" ? "permissionDenied" : "startupFailed";
      await endFailedCapture(continuation, outcome, failure).catch((e) => logError("useHotkeys:captureRegion", e));
      this.clearAwaited(continuation);
      throw failure;
    }
  }

  private async startWindow(continuation: CaptureContinuation): Promise<void> {
    await this.toSelecting(continuation, "useHotkeys:captureWindow");
    try {
      await invoke("show_window");
      await getCurrentWindow().setFocus();
      useUIStore.getState().openWindowPicker(continuation);
    } catch (failure) {
      // The session is in "selecting" with no picker to end it: end it here.
      logError("useHotkeys:captureWindow", failure);
      if (!isCleanupPendingError(failure)) {
        await cancelCapture(continuation.requestId).catch((e) => logError("useHotkeys:captureWindow", e));
      }
      throw failure;
    }
  }

  private async startOverlayAction({ action, continuation }: CaptureRequest): Promise<void> {
    const context = {
      ocr: "useHotkeys:captureOcr",
      translate: "useHotkeys:captureTranslate",
      quick: "useHotkeys:captureQuick",
      beautify: "useHotkeys:captureBeautify",
    }[action as "ocr" | "translate" | "quick" | "beautify"];
    let transitioned = false;
    try {
      await transitionCapture(continuation.requestId, "selecting");
      transitioned = true;
      if (action !== "beautify") await invoke("hide_window");
      await this.showOverlays(continuation);
    } catch (failure) {
      logError(context, failure);
      await this.reportOverlayActionFailure(action);
      const outcome = !transitioned || outcomeForError(failure) === "deliveryFailed" ? "startupFailed" : "permissionDenied";
      await endFailedCapture(continuation, outcome, failure).catch((e) => logError(context, e));
      this.clearAwaited(continuation);
      throw failure;
    }
  }

  private async reportOverlayActionFailure(action: CaptureAction): Promise<void> {
    if (action === "ocr") {
      await restoreMainWindow();
      await notifyUser(t("messages:ocrFailed"), t("messages:couldNotExtractText"), true);
    } else if (action === "translate") {
      await restoreMainWindow();
      await notifyUser(t("messages:translate.failed"), t("messages:translate.failedDesc"), true);
    } else if (action === "quick") {
      await notifyUser(t("messages:captureFailed"), t("messages:couldNotCaptureScreenshot"), true);
    } else {
      await restoreMainWindow();
      toast.error(t("messages:captureBeautifyFailed"), t("messages:couldNotCompleteCapture"));
    }
  }

  private async startRecordingSelection({ action, continuation }: CaptureRequest): Promise<void> {
    try {
      await transitionCapture(continuation.requestId, "capturing");
      await transitionCapture(continuation.requestId, "selecting");
      if (action === "gif") recording.beginSelecting(continuation);
      else recording.beginScrollSelection(continuation);
      await showOverlaysOnAllMonitors(continuation);
    } catch (failure) {
      await restoreMainWindow();
      if (!isCleanupPendingError(failure)) {
        await acknowledgeFailure(continuation, "startupFailed").catch((e) => logError("useHotkeys:recording", e));
        if (action === "gif") recording.resetRecording();
        else recording.resetScrollCapture();
      }
      throw failure;
    }
  }

  /** Unmounting: forget the beautified image and drop a countdown that has not fired yet. */
  dispose(): void {
    this.state.lastBeautifiedImage = null;
    const pending = this.state.pendingDelayedRequest;
    if (pending) {
      this.state.pendingDelayedRequest = null;
      void cancelCapture(pending.continuation.requestId).catch(() => undefined);
    }
  }
}

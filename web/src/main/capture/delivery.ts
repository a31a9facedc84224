// What the main page does with a capture's result: the overlay's selection,
// the window picker's auto-copy, and the beautify-and-copy routine that every
// auto-copy path shares.
import {
  acknowledgeCapture,
  cancelCapture,
  continuationsEqual,
  isCleanupPendingError,
  restoreMainWindow,
  showThumbnailWindow,
  sleep,
  type AcknowledgeOutcome,
  type CaptureContinuation,
} from "../../capture";
import i18n from "../../i18n";
import { recordSupportTrace } from "../../lib/supportTrace";
import { emit, invoke, once } from "../../native";
import { useUIStore } from "../../stores/uiStore";
import { notifyUser, toast } from "../../ui";
import { copyImageToClipboard, writeClipboardText } from "../neighbours/clipboard";
import { clearCrop, getStage, openImageInEditor, useImageStore } from "../neighbours/editor";
import { editorExport } from "../neighbours/editorExport";
import { ocrService } from "../neighbours/ocr";
import { getSettings } from "../neighbours/settings";
import { currentTargetLanguage } from "./targetLanguage";
import { showTranslationPopup, translationService } from "../neighbours/translation";
import { upload } from "../neighbours/upload";
import type { ControllerState } from "./controller";
import { bytesToBase64, cropRegionToPng, getImageSize, pngDataUrl, type Rect } from "./images";
import { logError } from "./log";

const t = (key: string, options?: Record<string, unknown>) => i18n.t(key, options ?? {});

const THUMBNAIL_READY_TIMEOUT_MS = 3_000;
const POPUP_READY_TIMEOUT_MS = 5_000;

/** Resolves when the event arrives or the time runs out; answers whether it arrived. */
async function waitForEvent(event: string, timeoutMs: number): Promise<boolean> {
  const arrival = listenForEvent(event);
  try {
    return await arrival.within(timeoutMs);
  } finally {
    arrival.dispose();
  }
}

/**
 * Listens from now on, so an answer to what is started next is not missed;
 * `within` then waits at most that long, counting from its own call.
 */
export function listenForEvent(event: string) {
  let arrived = false;
  let wake: (() => void) | null = null;
  const off = once(event, () => {
    arrived = true;
    wake?.();
  });
  return {
    async within(timeoutMs: number): Promise<boolean> {
      if (arrived) return true;
      let timer: ReturnType<typeof setTimeout> | undefined;
      await new Promise<void>((resolve) => {
        wake = resolve;
        timer = setTimeout(resolve, timeoutMs);
      });
      clearTimeout(timer);
      wake = null;
      return arrived;
    },
    dispose(): void {
      off.then((u) => u(), () => undefined);
    },
  };
}

/** How long a thumbnail page that missed the ready wait may still announce itself and get its image. */
export const LATE_THUMBNAIL_MS = 30_000;

export function createBeautifyAndCopy(state: ControllerState) {
  return async function beautifyAndCopy(
    bytes: Uint8Array,
    width: number,
    height: number,
    onCopied?: () => void,
  ): Promise<void> {
    await restoreMainWindow();
    clearCrop();
    useImageStore.getState().setImageFromBytes(bytes, width, height);
    await sleep(50);
    useImageStore.getState().fitToView();
    // Lets the editor render the image with the current background and effects;
    // a slow machine may still be decoding it, so its drawing is awaited too.
    await sleep(500);
    await editorExport.waitForImageDrawn();
    const stage = getStage();
    if (!stage) throw new Error("Stage not ready");
    stage.draw();
    if (!(await editorExport.copyToClipboard(stage))) throw new Error("Clipboard copy failed");
    onCopied?.();
    const prefs = upload.preferences();
    if (prefs.enabled && prefs.autoUpload) {
      upload.uploadToCloud().catch((e) => console.error("[beautify-auto-upload]", e));
    }
    await notifyUser(t("messages:captureBeautifySuccessTitle"), t("messages:captureBeautifySuccessBody"));
    try {
      const imageBase64 = editorExport.renderStagePng(stage);
      state.lastBeautifiedImage = imageBase64;
      if (getSettings().showNotifications) {
        const ready = listenForEvent("thumbnail-ready");
        const payload = { imageBase64, width: 80, height: 56 };
        try {
          await showThumbnailWindow();
        } catch (e) {
          ready.dispose();
          throw e;
        }
        // The wait starts once the window exists: building it is not the page's time.
        const inTime = await ready.within(THUMBNAIL_READY_TIMEOUT_MS);
        await emit("show-thumbnail", payload);
        if (inTime) ready.dispose();
        else {
          // A page that loads later missed that image and would stay an empty
          // window in the corner: it gets the image when it announces itself.
          void ready
            .within(LATE_THUMBNAIL_MS)
            .then((late) => (late ? emit("show-thumbnail", payload) : undefined))
            .catch((e) => console.error("Failed to show thumbnail:", e))
            .finally(() => ready.dispose());
        }
      }
    } catch (e) {
      console.error("Failed to show thumbnail:", e);
    }
    await invoke("hide_window");
  };
}

export type BeautifyAndCopyFn = ReturnType<typeof createBeautifyAndCopy>;

const DELIVERED_ACTIONS = new Set(["region", "quick", "ocr", "translate", "beautify"]);

export interface RegionSelectedPayload extends Partial<Rect> {
  monitorId?: number;
  windowLabel?: string;
  screenshotBase64?: string;
  continuation?: CaptureContinuation;
}

export async function translateFlow(imageBase64: string, region: Rect, monitorId?: number): Promise<void> {
  try {
    const popupReady = waitForEvent("translation-popup-ready", POPUP_READY_TIMEOUT_MS);
    await showTranslationPopup(region, monitorId);
    if (!(await popupReady)) logError("useHotkeys:translationPopupReadyTimeout", "Popup init timeout");
    const scan = await ocrService.scan(`data:image/png;base64,${imageBase64}`);
    const text = scan.text?.trim();
    if (!scan.error && text) {
      const targetLang = currentTargetLanguage();
      const reply = await translationService.translate(text, targetLang);
      const base = {
        sourceText: text,
        targetLang,
        detectedLang: reply.sourceLang || "auto",
        provider: reply.provider || "unknown",
      };
      if (reply.success && reply.translatedText) await emit("translation-result", { ...base, translatedText: reply.translatedText });
      else await emit("translation-result", { ...base, error: translationService.classifyError(reply) });
      return;
    }
    await emit("translation-result", { error: t("messages:translate.noTextDesc") });
  } catch (e) {
    logError("useHotkeys:translateFlow", e);
    await emit("translation-result", { error: t("messages:translate.failedDesc") }).catch(() => undefined);
  }
}

async function deliverOcr(bytes: Uint8Array): Promise<void> {
  const scan = await ocrService.scan(pngDataUrl(bytes));
  if (scan.error) {
    await notifyUser(t("messages:ocrError"), t("messages:ocrErrorDetail", { error: scan.error }), true);
  } else if (scan.text?.trim()) {
    await writeClipboardText(scan.text);
    await notifyUser(t("messages:textCopied"), t("messages:ocrResultCopied"));
  } else {
    await notifyUser(t("messages:noTextDetected"), t("messages:ocrDidNotFindText"), true);
  }
}

async function reportDeliveryFailure(action: string): Promise<void> {
  switch (action) {
    case "beautify":
      await restoreMainWindow();
      toast.error(t("messages:captureBeautifyFailed"), t("messages:couldNotCompleteCapture"));
      break;
    case "ocr":
      await notifyUser(t("messages:ocrFailed"), t("messages:couldNotExtractText"), true);
      await restoreMainWindow();
      break;
    case "translate":
      await restoreMainWindow();
      await notifyUser(t("messages:translate.failed"), t("messages:translate.failedDesc"), true);
      break;
    case "quick":
      await notifyUser(t("messages:captureFailed"), t("messages:couldNotCaptureScreenshot"), true);
      break;
    default:
      toast.error(t("messages:captureFailed"), t("messages:couldNotProcessScreenshot"));
  }
}

export function createDelivery(state: ControllerState, beautifyAndCopy: BeautifyAndCopyFn) {
  async function regionSelected(payload: RegionSelectedPayload | undefined): Promise<void> {
    const continuation = payload?.continuation;
    if (!payload || !continuation || !payload.windowLabel) return;
    if (!state.awaitedOverlayContinuation || !continuationsEqual(state.awaitedOverlayContinuation, continuation)) return;
    const action = continuation.action;
    if (!DELIVERED_ACTIONS.has(action) || state.regionDeliveryBusy) return;
    state.regionDeliveryBusy = true;
    let outcome: AcknowledgeOutcome = "delivered";
    try {
      recordSupportTrace(
        "capture.overlay.selection_received",
        `window_label=${payload.windowLabel} data=${payload.screenshotBase64 ? "transferred" : "missing"}`,
      );
      try {
        if (!payload.screenshotBase64) throw new Error("Screenshot data was unavailable for the active continuation");
        const rect = { x: payload.x ?? 0, y: payload.y ?? 0, width: payload.width ?? 0, height: payload.height ?? 0 };
        const crop = await cropRegionToPng(payload.screenshotBase64, rect);
        if (!crop) throw new Error("Captured region could not be converted to PNG");
        if (action === "beautify" || (action === "region" && getSettings().autoCopyRegion)) {
          const { width, height } = await getImageSize(crop);
          await beautifyAndCopy(crop, width, height);
        } else if (action === "region") {
          const { width, height } = await getImageSize(crop);
          openImageInEditor(crop, width, height);
        } else if (action === "quick") {
          await copyImageToClipboard(bytesToBase64(crop));
          await notifyUser(t("messages:screenshotCopied"), t("messages:readyToPaste"));
        } else if (action === "ocr") {
          await deliverOcr(crop);
        } else {
          await translateFlow(bytesToBase64(crop), rect, payload.monitorId);
        }
      } catch (e) {
        outcome = "deliveryFailed";
        logError("useHotkeys:regionSelected", e);
        await reportDeliveryFailure(action);
      }
      try {
        await acknowledgeCapture(continuation, outcome);
      } finally {
        if (continuationsEqual(state.awaitedOverlayContinuation, continuation)) state.awaitedOverlayContinuation = null;
        if (action === "region") await restoreMainWindow();
      }
    } finally {
      state.regionDeliveryBusy = false;
    }
  }

  async function regionSelectionCancelled(payload: { continuation?: CaptureContinuation } | undefined): Promise<void> {
    const awaited = state.awaitedOverlayContinuation;
    if (!awaited || !continuationsEqual(payload?.continuation, awaited)) return;
    try {
      const reply = await cancelCapture(awaited.requestId);
      if (reply.status !== "released") return;
      if (continuationsEqual(state.awaitedOverlayContinuation, awaited)) state.awaitedOverlayContinuation = null;
      await restoreMainWindow();
    } catch (e) {
      console.error("[region-cancelled]", e);
    }
  }

  async function windowAutoCopy(
    payload: { bytes?: number[]; width?: number; height?: number; continuation?: CaptureContinuation } | undefined,
  ): Promise<void> {
    const continuation = payload?.continuation;
    const ui = useUIStore.getState();
    if (!continuation || !continuationsEqual(continuation, ui.windowPickerContinuation)) return;
    let copied = false;
    try {
      await beautifyAndCopy(Uint8Array.from(payload?.bytes ?? []), payload?.width ?? 0, payload?.height ?? 0, () => {
        copied = true;
      });
      await acknowledgeCapture(continuation, "delivered");
    } catch (e) {
      console.error("[window-captured-auto-copy]", e);
      try {
        if (copied) await acknowledgeCapture(continuation, "delivered");
        else if (!isCleanupPendingError(e)) await acknowledgeCapture(continuation, "deliveryFailed");
      } catch (ackError) {
        console.error("[window-captured-auto-copy]", ackError);
      }
    } finally {
      if (continuationsEqual(useUIStore.getState().windowPickerContinuation, continuation)) {
        useUIStore.getState().closeWindowPicker();
      }
    }
  }

  return { regionSelected, regionSelectionCancelled, windowAutoCopy };
}


// Mounted once by the main page. Hears the overlay's, the countdown's and
// the recording toolbar's events for a GIF recording, polls the recorder
// while it runs, and shows the small in-page panel while a recording is
// under way (the main window is normally hidden then; the toolbar window is
// the user's control).
import { useEffect, useRef } from "react";
import { useTranslation } from "../i18n";
import { listen, type UnlistenFn } from "../native";
import { isNativeShell } from "../main/shell";
import { useRecordingBusyStore } from "../editor/chrome";
import type { CaptureContinuation } from "../capture";
import { useRecordingStore } from "./recordingStore";
import { closeGifChrome } from "./gifCommands";
import { GIF_POLL_MS, GifRecordingFlow, shouldPollGif } from "./gifRecordingFlow";
import type { RegionSelectedPayload } from "./scrollCaptureFlow";

type ContinuationPayload = { continuation?: CaptureContinuation };

const BUSY_GIF = new Set(["selecting", "countdown", "recording", "encoding"]);
const BUSY_SCROLL = new Set(["selecting", "capturing", "stitching"]);

export function GifRecordingController({ flow: given }: { flow?: GifRecordingFlow } = {}) {
  const flow = useRef(given ?? new GifRecordingFlow()).current;
  const { t } = useTranslation("toolbar");
  const captureMode = useRecordingStore((s) => s.captureMode);
  const status = useRecordingStore((s) => s.status);
  const scrollStatus = useRecordingStore((s) => s.scrollStatus);
  const elapsedSeconds = useRecordingStore((s) => s.elapsedSeconds);
  const frameCount = useRecordingStore((s) => s.frameCount);

  useEffect(() => {
    if (!isNativeShell()) return;
    const pending: Promise<UnlistenFn>[] = [
      listen<RegionSelectedPayload>("region-selected", (e) => void flow.onRegionSelected(e.payload)),
      listen<ContinuationPayload>("region-selection-cancelled", (e) => void flow.onSelectionCancelled(e.payload)),
      listen<ContinuationPayload>("countdown-complete", (e) => void flow.onCountdownComplete(e.payload)),
      listen<ContinuationPayload>("countdown-cancel", (e) => void flow.onCountdownCancel(e.payload)),
      listen("recording-toolbar-stop-request", () => void flow.onToolbarStop()),
      listen("recording-toolbar-cancel-request", () => void flow.cancel()),
    ];
    return () => {
      void closeGifChrome();
      for (const p of pending) void p.then((unlisten) => unlisten());
    };
  }, [flow]);

  useEffect(() => {
    if (!shouldPollGif(captureMode, status)) return;
    const timer = setInterval(() => void flow.poll(), GIF_POLL_MS);
    return () => clearInterval(timer);
  }, [flow, captureMode, status]);

  // The Record GIF button waits while either recording flow is under way.
  const busy = BUSY_GIF.has(status) || (captureMode === "scroll" && BUSY_SCROLL.has(scrollStatus));
  useEffect(() => useRecordingBusyStore.getState().setBusy(busy), [busy]);

  if (status !== "countdown" && status !== "recording" && status !== "encoding") return null;
  return (
    <div
      data-testid="gif-recording-panel"
      className="glass floating-panel fixed bottom-6 left-1/2 z-50 flex -translate-x-1/2 items-center gap-3 px-4 py-2 text-sm"
    >
      {status === "countdown" && <span>{t("recordingCountdown")}</span>}
      {status === "recording" && (
        <>
          <span className="recording-dot" />
          <span>{t("recordingInProgress")}</span>
          <span className="font-mono tabular-nums">{`${elapsedSeconds}s · ${frameCount}f`}</span>
          <button type="button" className="font-medium text-red-600" onClick={() => void flow.stop()}>
            {t("stopRecording")}
          </button>
          <button type="button" onClick={() => void flow.cancel()}>
            {t("cancelRecording")}
          </button>
        </>
      )}
      {status === "encoding" && <span>{t("encodingGif")}</span>}
    </div>
  );
}

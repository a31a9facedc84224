// Mounted once by the main page; renders nothing. Hears the overlay's, the
// scrolling toolbar's and the core's events for a scrolling capture and
// polls its status while it runs.
import { useEffect, useRef } from "react";
import { listen, type UnlistenFn } from "../native";
import { isNativeShell } from "../main/shell";
import { useRecordingStore } from "./recordingStore";
import { closeScrollChrome } from "./scrollCommands";
import { SCROLL_POLL_MS, ScrollCaptureFlow, shouldPoll, type RegionSelectedPayload } from "./scrollCaptureFlow";
import type { CaptureContinuation } from "../capture";

export function ScrollCaptureController() {
  const flow = useRef(new ScrollCaptureFlow()).current;
  const captureMode = useRecordingStore((s) => s.captureMode);
  const scrollStatus = useRecordingStore((s) => s.scrollStatus);

  useEffect(() => {
    if (!isNativeShell()) return;
    const pending: Promise<UnlistenFn>[] = [
      listen<RegionSelectedPayload>("region-selected", (e) => void flow.onRegionSelected(e.payload)),
      listen<{ continuation?: CaptureContinuation }>("region-selection-cancelled", (e) =>
        void flow.onSelectionCancelled(e.payload),
      ),
      listen("scrolling-toolbar-stop-request", () => void flow.stopScroll()),
      listen("scrolling-toolbar-cancel-request", () => void flow.cancelScroll()),
      listen<{ continuation?: CaptureContinuation }>("scroll-capture-auto-stopped", (e) =>
        void flow.onAutoStopped(e.payload),
      ),
    ];
    return () => {
      void closeScrollChrome();
      for (const p of pending) void p.then((unlisten) => unlisten());
    };
  }, [flow]);

  useEffect(() => {
    if (!shouldPoll(captureMode, scrollStatus)) return;
    const timer = setInterval(() => void flow.poll(), SCROLL_POLL_MS);
    return () => clearInterval(timer);
  }, [flow, captureMode, scrollStatus]);

  return null;
}

// The recording flows' side of a GIF or scrolling capture start; the
// recording stores connect here.
import type { CaptureContinuation } from "../../capture";

export interface RecordingBridge {
  beginSelecting(continuation: CaptureContinuation): void;
  resetRecording(): void;
  beginScrollSelection(continuation: CaptureContinuation): void;
  resetScrollCapture(): void;
}

let bridge: RecordingBridge = {
  beginSelecting: () => undefined,
  resetRecording: () => undefined,
  beginScrollSelection: () => undefined,
  resetScrollCapture: () => undefined,
};

export const recording: RecordingBridge = {
  beginSelecting: (c) => bridge.beginSelecting(c),
  resetRecording: () => bridge.resetRecording(),
  beginScrollSelection: (c) => bridge.beginScrollSelection(c),
  resetScrollCapture: () => bridge.resetScrollCapture(),
};

export function setRecordingBridge(next: RecordingBridge): void {
  bridge = next;
}

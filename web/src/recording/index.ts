export { useRecordingStore, type RecordingRegion, type RecordingState } from "./recordingStore";
export { ScrollCaptureController } from "./ScrollCaptureController";
import { setRecordingBridge } from "../main/neighbours/recording";
import { useRecordingStore } from "./recordingStore";

/** The capture controller starts both recording flows through the store. */
export function installRecordingBridge(): void {
  const s = () => useRecordingStore.getState();
  setRecordingBridge({
    beginSelecting: (c) => s().beginSelecting(c),
    resetRecording: () => s().resetRecording(),
    beginScrollSelection: (c) => s().beginScrollSelection(c),
    resetScrollCapture: () => s().resetScrollCapture(),
  });
}

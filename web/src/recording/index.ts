export { useRecordingStore, type RecordingRegion, type RecordingState } from "./recordingStore";
export { ScrollCaptureController } from "./ScrollCaptureController";
export { GifRecordingController } from "./GifRecordingController";
export { GifPreviewDialog } from "./GifPreviewDialog";
import { setRecordingBridge } from "../main/neighbours/recording";
import { useRecordedGif } from "../editor/export/recordedGif";
import { useRecordingStore } from "./recordingStore";

/**
 * The capture controller starts both recording flows through the store, and
 * the export writes the recorded GIF the store holds.
 */
export function installRecordingBridge(): void {
  const s = () => useRecordingStore.getState();
  useRecordingStore.subscribe((state, previous) => {
    if (state.gifDataUrl !== previous.gifDataUrl) useRecordedGif.getState().setDataUrl(state.gifDataUrl);
  });
  setRecordingBridge({
    beginSelecting: (c) => s().beginSelecting(c),
    resetRecording: () => s().resetRecording(),
    beginScrollSelection: (c) => s().beginScrollSelection(c),
    resetScrollCapture: () => s().resetScrollCapture(),
  });
}

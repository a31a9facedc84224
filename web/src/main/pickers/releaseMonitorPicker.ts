import { cancelCapture } from "../../capture";
import { useUIStore } from "../../stores/uiStore";
import { logError } from "../capture/log";

/**
 * Whether the main window may be hidden now. A full-screen capture waiting in
 * the monitor picker is cancelled first; the window stays while that cancel
 * is not released, so the user is not left without a way back to it.
 */
export async function releaseMonitorPickerBeforeHide(): Promise<boolean> {
  const ui = useUIStore.getState();
  const continuation = ui.monitorPickerContinuation;
  if (!ui.isMonitorPickerOpen || ui.monitorPickerMode !== "fullscreen" || continuation?.action !== "screen") return true;
  try {
    const reply = await cancelCapture(continuation.requestId);
    if (reply.status !== "released") return false;
  } catch (e) {
    logError("mainWindow:releaseMonitorPickerBeforeHide", e);
    return false;
  }
  if (useUIStore.getState().monitorPickerContinuation?.requestId === continuation.requestId) {
    useUIStore.getState().closeMonitorPicker();
  }
  return true;
}

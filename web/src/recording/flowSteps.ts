// Steps both recording flows of the main page take the same way: error
// texts and toasts, the session's acknowledgement, the main window, and the
// end of a start that failed.
import {
  acknowledgeCapture,
  isCleanupPendingError,
  type AcknowledgeOutcome,
  type CaptureContinuation,
} from "../capture";
import i18n from "../i18n";
import { errorText, invoke } from "../native";
import { toast } from "../ui";
import { useRecordingStore } from "./recordingStore";

export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : errorText(error);
}

export function showError(message: string): void {
  toast.error(i18n.t("messages:error"), message || i18n.t("messages:unexpectedError"));
}

export async function acknowledge(continuation: CaptureContinuation, outcome: AcknowledgeOutcome) {
  const reply = await acknowledgeCapture(continuation, outcome);
  if (reply.status === "released") useRecordingStore.getState().clearContinuation(continuation);
  return reply;
}

// A failed acknowledgement is logged and the page still ends the capture the
// user sees: otherwise the main window stayed hidden with no word of why.
export async function acknowledgeLogged(continuation: CaptureContinuation, outcome: AcknowledgeOutcome): Promise<void> {
  try {
    await acknowledge(continuation, outcome);
  } catch (e) {
    console.error("[recording] acknowledgement failed", e);
  }
}

export const showWindow = () => invoke("show_window").catch((e) => console.error("[recording] show_window", e));

/**
 * After a start step failed: the chrome closes and the toast shows; unless
 * the clean-up is pending, the start is acknowledged as failed, the flow
 * takes the error and the main window (hidden for the capture) comes back.
 */
export async function endFailedStart(
  continuation: CaptureContinuation,
  error: unknown,
  closeChrome: () => Promise<void>,
  setError: (message: string) => void,
): Promise<void> {
  const message = messageOf(error);
  await closeChrome();
  if (isCleanupPendingError(error)) {
    showError(message);
    return;
  }
  await acknowledgeLogged(continuation, "startupFailed");
  setError(message);
  showError(message);
  await showWindow();
}

/**
 * Cancel: the core's recording first, then the session. Only once the
 * session is released do the chrome and the main window change; a refusal
 * shows its text unless the clean-up is pending.
 */
export async function cancelRecording(
  cancelNative: () => Promise<void>,
  cancelSession: () => Promise<{ status: string }>,
  closeChrome: () => Promise<void>,
): Promise<void> {
  try {
    await cancelNative();
    const reply = await cancelSession();
    if (reply.status !== "released") return;
    await closeChrome();
    await invoke("show_window");
  } catch (e) {
    if (!isCleanupPendingError(e)) showError(messageOf(e));
  }
}

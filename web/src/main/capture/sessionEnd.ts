// Ending a capture whose start or delivery failed.
import {
  acknowledgeCapture,
  cancelCapture,
  isCleanupPendingError,
  type AcknowledgeOutcome,
  type CaptureContinuation,
} from "../../capture";
import { errorText, isCodedError } from "../../native";

/** "permissionDenied" when the failure mentions a permission, else "deliveryFailed". */
export function outcomeForError(error: unknown): AcknowledgeOutcome {
  return errorText(error).toLowerCase().includes("permission") ? "permissionDenied" : "deliveryFailed";
}

/**
 * Acknowledges a failed capture with the outcome. The coordinator accepts an
 * outcome only in some phases (a countdown still in "delayed", a full-screen
 * capture already "selecting"); when it refuses, the session is cancelled
 * instead so that it does not stay open and make the next capture busy.
 */
export async function acknowledgeFailure(continuation: CaptureContinuation, outcome: AcknowledgeOutcome): Promise<void> {
  try {
    await acknowledgeCapture(continuation, outcome);
  } catch (e) {
    if (isCodedError(e) && e.code === "legacyTerminalNotAllowed") {
      await cancelCapture(continuation.requestId);
      return;
    }
    throw e;
  }
}

/** As acknowledgeFailure, but sends nothing when the failure left the clean-up pending. */
export async function endFailedCapture(
  continuation: CaptureContinuation,
  outcome: AcknowledgeOutcome,
  failure: unknown,
): Promise<void> {
  if (isCleanupPendingError(failure)) return;
  await acknowledgeFailure(continuation, outcome);
}

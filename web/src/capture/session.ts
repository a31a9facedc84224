// Typed access to the capture coordinator's commands.
import { errorText, invoke, isCodedError } from "../native";
import type { CaptureAction, CaptureContinuation } from "./continuation";

export type CapturePhase =
  | "delayed"
  | "capturing"
  | "selecting"
  | "annotating"
  | "finalizing"
  | "pendingIndeterminate"
  | "cancelled";

export interface CaptureLease {
  requestId: string;
  sessionId: string;
  action: CaptureAction;
  phase?: CapturePhase;
  activeWindowLabel?: string | null;
  [field: string]: unknown;
}

export type AcquireReply =
  | { status: "acquired"; lease: CaptureLease }
  | { status: "existingSession"; lease: CaptureLease }
  | { status: "captureBusy"; windowLabel?: string | null; [field: string]: unknown };

export type CaptureStartOutcome =
  | { status: "started"; continuation: CaptureContinuation }
  | Exclude<AcquireReply, { status: "acquired" }>;

export interface CaptureStatus {
  sessionId: string;
  requestId?: string;
  action: string;
  phase: string;
  activeWindowLabel?: string | null;
  [field: string]: unknown;
}

export interface ReleaseOutcome {
  status: string;
  [field: string]: unknown;
}

export type AcknowledgeOutcome = "delivered" | "deliveryFailed" | "startupFailed" | "permissionDenied";

export function acquireCapture(action: CaptureAction, requestId: string): Promise<AcquireReply> {
  return invoke<AcquireReply>("acquire_capture", { action, requestId });
}

export function transitionCapture(requestId: string, next: CapturePhase): Promise<unknown> {
  return invoke("transition_capture", { requestId, next });
}

export function getCaptureStatus(): Promise<CaptureStatus | null> {
  return invoke<CaptureStatus | null>("capture_status");
}

export function getCaptureSessionView<T = unknown>(sessionId: string): Promise<T> {
  return invoke<T>("capture_session_view", { sessionId });
}

export function acknowledgeCapture(continuation: CaptureContinuation, outcome: AcknowledgeOutcome): Promise<ReleaseOutcome> {
  return invoke<ReleaseOutcome>("acknowledge_legacy_consumer", { continuation, outcome });
}

export function cancelCapture(requestId: string): Promise<ReleaseOutcome> {
  return invoke<ReleaseOutcome>("cancel_capture", { requestId });
}

/** Acquires a session; a granted lease becomes the capture's continuation, any other reply is returned as is. */
export async function startCaptureSession(action: CaptureAction, requestId: string): Promise<CaptureStartOutcome> {
  const reply = await acquireCapture(action, requestId);
  if (reply.status !== "acquired") return reply;
  const { lease } = reply;
  return {
    status: "started",
    continuation: { requestId: lease.requestId, sessionId: lease.sessionId, action: lease.action },
  };
}

/** The view of the quick-markup session that the given window owns; refuses any other. */
export async function loadQuickMarkupSession<T = unknown>(windowLabel: string): Promise<T> {
  const status = await getCaptureStatus();
  if (
    !status ||
    status.action !== "markup" ||
    status.phase !== "annotating" ||
    status.activeWindowLabel !== windowLabel
  ) {
    throw new Error("Quick Markup session is not active for this window");
  }
  return getCaptureSessionView<T>(status.sessionId);
}

const PENDING_CODES = new Set(["cleanupStepFailed", "cleanupIncomplete"]);
const PENDING_TEXTS = ["termination is pending", "before child reaping was proven"];

/**
 * True when the failure means the capture's resources could not be proven
 * released: the coordinator's own clean-up owns the capture then, so the page
 * must neither acknowledge nor cancel it again.
 */
export function isCleanupPendingError(error: unknown): boolean {
  if (isCodedError(error) && PENDING_CODES.has(error.code)) return true;
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : errorText(error);
  return PENDING_TEXTS.some((needle) => text.includes(needle));
}

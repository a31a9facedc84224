// What the countdown page takes from its address: where to count from and
// the capture it belongs to.
import { CAPTURE_ACTIONS, type CaptureAction, type CaptureContinuation } from "../capture/continuation";

export const DEFAULT_SECONDS = 3;

export function countFrom(raw: string | null): number {
  const value = Number(raw ?? 0);
  if (!Number.isFinite(value) || value <= 0) return DEFAULT_SECONDS;
  return Math.max(1, Math.floor(value));
}

export function continuationFrom(params: URLSearchParams): CaptureContinuation | null {
  const requestId = params.get("requestId");
  const sessionId = params.get("sessionId");
  const action = params.get("action");
  if (!requestId || !sessionId || !action) return null;
  if (!CAPTURE_ACTIONS.includes(action as CaptureAction)) return null;
  return { requestId, sessionId, action: action as CaptureAction };
}

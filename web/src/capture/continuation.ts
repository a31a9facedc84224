// The identity of one capture as the pages see it. Pages never assemble one
// themselves: it comes from a lease, a native reply or an event payload.
export const CAPTURE_ACTIONS = [
  "screen",
  "region",
  "window",
  "quick",
  "ocr",
  "translate",
  "beautify",
  "gif",
  "scroll",
  "markup",
] as const;
export type CaptureAction = (typeof CAPTURE_ACTIONS)[number];

export interface CaptureContinuation {
  requestId: string;
  sessionId: string;
  action: CaptureAction;
}

type MaybeContinuation = CaptureContinuation | null | undefined;

/** Same value, or both present with equal ids and action; two absent values are equal. */
export function continuationsEqual(a: MaybeContinuation, b: MaybeContinuation): boolean {
  if (a === b) return true;
  if (!a || !b) return a == null && b == null;
  return a.requestId === b.requestId && a.sessionId === b.sessionId && a.action === b.action;
}

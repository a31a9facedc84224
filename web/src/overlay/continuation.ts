// The capture an overlay or countdown page serves, as the core hands it out.

export type CaptureAction =
  | "screen"
  | "region"
  | "window"
  | "quick"
  | "ocr"
  | "translate"
  | "beautify"
  | "gif"
  | "scroll"
  | "markup";

export const CAPTURE_ACTIONS: readonly CaptureAction[] = [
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
];

export interface CaptureContinuation {
  requestId: string;
  sessionId: string;
  action: CaptureAction;
}

/** Both absent, or all three fields equal. */
export function sameContinuation(
  a: CaptureContinuation | null | undefined,
  b: CaptureContinuation | null | undefined,
): boolean {
  if (!a || !b) return !a && !b;
  return a.requestId === b.requestId && a.sessionId === b.sessionId && a.action === b.action;
}

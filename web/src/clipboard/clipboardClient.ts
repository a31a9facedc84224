// The pages' way to put a PNG on the clipboard: the core copies through a
// short-lived helper process, and every failure arrives here as one
// ClipboardCopyError the callers can branch on.
import { invoke } from "../native";

export const CLIPBOARD_PROGRESS_EVENT = "clipboard-progress";

export interface ClipboardCopyResult {
  operationId: string;
  phase: "ready";
  durationMs: number;
}

export interface ClipboardCapability {
  supported: boolean;
  ownership: string;
  reason: string | null;
}

export interface ClipboardProgressPayload {
  operationId: string;
  phase: "stillWorking";
  elapsedMs: number;
}

export interface ClipboardCopyErrorInit {
  category: string;
  operationId?: string;
  retryable: boolean;
}

export class ClipboardCopyError extends Error {
  readonly category: string;
  declare readonly operationId?: string;
  readonly retryable: boolean;

  constructor(init: ClipboardCopyErrorInit) {
    super(init.category);
    this.name = "ClipboardCopyError";
    this.category = init.category;
    if (init.operationId !== undefined) this.operationId = init.operationId;
    this.retryable = init.retryable;
  }
}

/** Reads a rejection of the copy command; anything without a category is "internal". */
export function toClipboardCopyErrorInit(value: unknown): ClipboardCopyErrorInit {
  if (typeof value === "object" && value !== null) {
    const record = value as Record<string, unknown>;
    if (typeof record.category === "string") {
      const init: ClipboardCopyErrorInit = { category: record.category, retryable: record.retryable === true };
      if (typeof record.operationId === "string") init.operationId = record.operationId;
      return init;
    }
  }
  return { category: "internal", retryable: false };
}

/** Copies one Base64 PNG; rejects with a ClipboardCopyError. */
export async function copyImageToClipboard(base64Data: string): Promise<ClipboardCopyResult> {
  try {
    return await invoke<ClipboardCopyResult>("copy_image_to_clipboard", { base64Data });
  } catch (e) {
    throw new ClipboardCopyError(toClipboardCopyErrorInit(e));
  }
}

/** What the core says about image copies; failures pass through unchanged. */
export function queryClipboardImageCapability(): Promise<ClipboardCapability> {
  return invoke<ClipboardCapability>("clipboard_image_capability");
}

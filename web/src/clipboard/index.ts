export {
  CLIPBOARD_PROGRESS_EVENT,
  ClipboardCopyError,
  copyImageToClipboard,
  queryClipboardImageCapability,
  toClipboardCopyErrorInit,
} from "./clipboardClient";
export type {
  ClipboardCapability,
  ClipboardCopyErrorInit,
  ClipboardCopyResult,
  ClipboardProgressPayload,
} from "./clipboardClient";
export { INITIAL_CLIPBOARD_CAPABILITY, useClipboardImageCapability } from "./useClipboardImageCapability";
export type { ClipboardCapabilityState, ClipboardCapabilityStatus } from "./useClipboardImageCapability";

// Export failures with codes the save flows turn into user texts, and the
// data-URL decoding every export goes through.
import i18n from "../../i18n";

export type ExportErrorCode = "INVALID_INPUT" | "INVALID_FORMAT" | "EMPTY_CONTENT" | "DECODE_ERROR";

export class ExportError extends Error {
  readonly code: ExportErrorCode;
  constructor(message: string, code: ExportErrorCode) {
    super(message);
    this.name = "ExportError";
    this.code = code;
  }
}

function dataUrlContent(dataUrl: unknown): string {
  if (typeof dataUrl !== "string" || dataUrl === "") throw new ExportError("Invalid data URL: empty or not a string", "INVALID_INPUT");
  const parts = dataUrl.split(",");
  if (parts.length !== 2) throw new ExportError("Invalid data URL format: missing comma separator", "INVALID_FORMAT");
  if (parts[1] === "") throw new ExportError("Invalid data URL: empty base64 content", "EMPTY_CONTENT");
  return parts[1];
}

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

/**
 * The Base64 of a data URL, checked as dataUrlToBytes checks it but not
 * decoded: the core takes the text as it is.
 */
export function dataUrlToBase64(dataUrl: unknown): string {
  const content = dataUrlContent(dataUrl);
  if (content.length % 4 !== 0 || !BASE64.test(content))
    throw new ExportError("Failed to decode base64: The string to be decoded is not correctly encoded.", "DECODE_ERROR");
  return content;
}

export function dataUrlToBytes(dataUrl: unknown): Uint8Array {
  const content = dataUrlContent(dataUrl);
  try {
    const binary = atob(content);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch (e) {
    const message = e instanceof Error && e.message ? e.message : "Unknown error";
    throw new ExportError(`Failed to decode base64: ${message}`, "DECODE_ERROR");
  }
}

const CHUNK = 32_768;

/** Base64 of bytes, built in slices so a large image never overflows the argument list. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function failureMessage(failure: unknown): string | null {
  if (typeof failure === "string") return failure || null;
  if (failure instanceof Error) return failure.message || null;
  if (failure && typeof failure === "object" && typeof (failure as { message?: unknown }).message === "string")
    return (failure as { message: string }).message || null;
  return null;
}

/** What a failed save shows the user. */
export function saveFailureText(failure: unknown): string {
  const t = (key: string) => i18n.t(key);
  if (failure instanceof ExportError) {
    if (failure.code === "INVALID_INPUT") return t("messages:noImageToExport");
    if (failure.code === "DECODE_ERROR") return t("messages:failedToProcessImageData");
    return failure.message;
  }
  const text = failureMessage(failure);
  if (text === null) return t("messages:unexpectedError");
  if (text.includes("exceeds maximum")) return t("messages:imageTooLargeToExport");
  return text;
}

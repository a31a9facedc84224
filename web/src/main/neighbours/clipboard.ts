// The clipboard transfer as the capture flow uses it.
import { invoke, invokePlugin } from "../../native";

/** Puts a PNG (Base64 text) on the clipboard through the core's helper process. */
export function copyImageToClipboard(base64Data: string): Promise<unknown> {
  return invoke("copy_image_to_clipboard", { base64Data });
}

export function writeClipboardText(text: string): Promise<unknown> {
  return invokePlugin("clipboard-manager", "write_text", { text });
}

// The clipboard as the capture flow uses it: images through the pages'
// clipboard client (failures reject with its ClipboardCopyError), text
// through the clipboard plugin.
import { invokePlugin } from "../../native";

export { copyImageToClipboard, ClipboardCopyError } from "../../clipboard";

export function writeClipboardText(text: string): Promise<unknown> {
  return invokePlugin("clipboard-manager", "write_text", { text });
}

// Turning word selection on and off, and copying what is selected.
import { toast } from "../../ui/toast";
import { editorNeighbours, useTextSelectionStore } from "./neighbours";

type T = (key: string) => string;

/** Turns word selection on (scanning first when no words are known) or off. */
export async function toggleTextSelection(t: T, hasImage: boolean): Promise<void> {
  const s = useTextSelectionStore.getState();
  if (s.enabled) {
    s.setEnabled(false);
    return;
  }
  if (!hasImage) {
    toast.error(t("textSelect"), "No image loaded");
    return;
  }
  if (s.words === null) {
    try {
      const result = await editorNeighbours().scanWords();
      if (result.error || result.words.length === 0) {
        toast.error(t("textSelect"), result.error ?? t("noTextDetectedInImage"));
        return;
      }
      s.setWords(result.words);
    } catch {
      toast.error(t("textSelect"), t("failedToScanText"));
      return;
    }
  }
  useTextSelectionStore.getState().setEnabled(true);
}

export async function copySelectedText(t: T, messages: { ok: string; failed: string }): Promise<void> {
  const text = useTextSelectionStore.getState().selectedText;
  try {
    await editorNeighbours().copyText(text);
    toast.success(t("copied"), messages.ok);
    useTextSelectionStore.getState().setSelectedText("");
  } catch {
    toast.error(t("copyFailed"), messages.failed);
  }
}

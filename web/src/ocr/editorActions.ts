// The editor's OCR, text-selection and QR actions on the current image.
import { useUIStore } from "../stores/uiStore";
import { toast } from "../ui/toast";
import { useToastStore } from "../ui/toast/toastStore";
import { ocrService } from "./ocrService";
import { decodeQrFromImage } from "./qrDecoder";
import { useTextSelectionStore } from "./textSelectionStore";

type T = (key: string) => string;

const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : null);

/** The OCR button: recognise the whole image, then open the result dialog in every case. */
export async function runEditorOcr(imageUrl: string, t: T): Promise<void> {
  const ui = useUIStore.getState();
  ui.startOcrLoading();
  try {
    const scan = await ocrService.scan(imageUrl);
    if (scan.success && scan.text) ui.setOcrResult(scan.text, scan.confidence ?? 0, scan.engine);
    else if (scan.success) useUIStore.setState({ ocrResult: null, ocrError: null, isOcrLoading: false });
    else ui.setOcrError(scan.error || t("toolbar:ocrScanFailed"));
  } catch (e) {
    ui.setOcrError(messageOf(e) ?? t("toolbar:ocrScanFailed"));
  }
  useUIStore.getState().openOcrModal();
}

/** Catalogue keys of the toggle's toasts: the toolbar's or the editor keys' own. */
export interface TextSelectTexts {
  title: string;
  failedToDetectText: string;
  noTextDetectedInImage: string;
  ocrFailed: string;
  failedToScanText: string;
}

export const TOOLBAR_TEXT_SELECT: TextSelectTexts = {
  title: "toolbar:textSelect",
  failedToDetectText: "toolbar:failedToDetectText",
  noTextDetectedInImage: "toolbar:noTextDetectedInImage",
  ocrFailed: "toolbar:ocrFailed",
  failedToScanText: "toolbar:failedToScanText",
};

export const KEYBOARD_TEXT_SELECT: TextSelectTexts = {
  title: "messages:textSelect",
  failedToDetectText: "messages:failedToDetectText",
  noTextDetectedInImage: "messages:noTextDetectedInImage",
  ocrFailed: "messages:ocrFailed",
  failedToScanText: "messages:failedToScanText",
};

/** Select: off when on; else on, scanning first when no words of this image are stored. */
export async function toggleTextSelect(imageUrl: string | null, t: T, texts: TextSelectTexts): Promise<void> {
  const store = useTextSelectionStore.getState();
  if (store.isTextSelectMode) return store.disableTextSelectMode();
  if (store.words.length === 0) {
    if (!imageUrl) return;
    store.setScanning(true);
    try {
      const scan = await ocrService.scan(imageUrl);
      if (scan.success && scan.words) {
        useTextSelectionStore.getState().setWords(scan.words, scan.engine);
      } else {
        useTextSelectionStore.getState().setScanError(scan.error ?? t(texts.failedToDetectText));
        toast.error(t(texts.title), scan.error ?? t(texts.noTextDetectedInImage));
        return;
      }
    } catch (e) {
      useTextSelectionStore.getState().setScanError(messageOf(e) ?? t(texts.ocrFailed));
      toast.error(t(texts.title), t(texts.failedToScanText));
      return;
    } finally {
      useTextSelectionStore.getState().setScanning(false);
    }
  }
  useTextSelectionStore.getState().enableTextSelectMode();
}

/** Copies the selected words with the web view's clipboard; the toolbar's copy also clears the selection. */
export async function copySelectedWords(t: T, texts: { ok: string; okMessage: string; failed: string; failedMessage: string }, clearAfter: boolean): Promise<void> {
  const text = useTextSelectionStore.getState().getSelectedText();
  if (!text) return;
  try {
    await navigator.clipboard.writeText(text);
    toast.success(t(texts.ok), t(texts.okMessage));
    if (clearAfter) useTextSelectionStore.getState().clearSelection();
  } catch {
    toast.error(t(texts.failed), t(texts.failedMessage));
  }
}

export const TOOLBAR_COPY = {
  ok: "toolbar:copied",
  okMessage: "toolbar:selectedTextCopiedToClipboard",
  failed: "toolbar:copyFailed",
  failedMessage: "toolbar:failedToCopyTextToClipboard",
};

export const KEYBOARD_COPY = {
  ok: "messages:copied",
  okMessage: "messages:textCopiedToClipboard",
  failed: "messages:copyFailed",
  failedMessage: "messages:failedToCopyText",
};

/** QR: decode the current image; the dialog for a text, a toast otherwise. */
export async function runQrScan(imageUrl: string, t: T): Promise<void> {
  const addToast = useToastStore.getState().addToast;
  try {
    const result = await decodeQrFromImage(imageUrl);
    if (result.success) useUIStore.getState().openQrModal(result.data);
    else if (result.error) addToast({ title: t("toolbar:scanFailed"), message: result.error, type: "error" });
    else addToast({ title: t("toolbar:noQrCode"), message: t("toolbar:noQrCodeFoundInImage"), type: "info" });
  } catch {
    addToast({ title: t("toolbar:scanFailed"), message: t("toolbar:failedToScanImageForQrCode"), type: "error" });
  }
}

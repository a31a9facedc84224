// The export operations: the format actually written, the image for saving,
// quick save, save as and copy. One export runs at a time; a second request
// while one runs answers at once and does nothing.
import type Konva from "konva";
import i18n from "../../i18n";
import { recordSupportTrace } from "../../lib/supportTrace";
import { invoke, invokePlugin } from "../../native";
import { copyImageToClipboard } from "../../clipboard";
import { useSettingsStore } from "../../stores/settingsStore";
import { notifyUser, toast } from "../../ui";
import { useBackgroundStore } from "../background/backgroundStore";
import { useAnnotationStore } from "../document/annotationStore";
import { useImageStore } from "../image/imageStore";
import { canvasGeometry } from "../layout/canvasLayout";
import { logError } from "../log";
import { useExportStore, type ExportFormat } from "./exportStore";
import { buildFilename } from "./filenames";
import { ExportError, dataUrlToBase64, saveFailureText } from "./exportErrors";
import { exportStageEncoded, type EncodedImage, type ExportDocument } from "./render";
import { fileNameFromPath, saveExport, saveImageToLocation, showSaveDialog, stripVerbatimPrefix } from "./save";
import { useRecordedGif } from "./recordedGif";

const t = (key: string, options?: Record<string, unknown>) => i18n.t(key, options ?? {});
// The catalogue has no key for this title; it is shown as it is.
const SAVE_FAILED = "Save Failed";

export function getEffectiveFormat(format: ExportFormat): ExportFormat {
  if ((format === "jpeg" || format === "webp") && useBackgroundStore.getState().type === "transparent") return "png";
  if (format !== "gif") return format;
  return useAnnotationStore.getState().annotations.some((a) => a.visible !== false) ? "png" : "gif";
}

/** The canvas the export covers; null with no loaded image (the stage's own bounds are used). */
export function computeExportCanvasSize(): { width: number; height: number } | null {
  const { originalWidth: w, originalHeight: h } = useImageStore.getState();
  if (!(w > 0) || !(h > 0)) return null;
  const g = canvasGeometry(useBackgroundStore.getState(), w, h, useExportStore.getState().outputAspectRatio);
  return { width: g.width, height: g.height };
}

export function getExportDocument(): ExportDocument {
  const image = useImageStore.getState();
  return {
    source: { width: image.originalWidth, height: image.originalHeight, imageElement: image.imageElement, objectUrl: image.imageUrl },
    annotations: [...useAnnotationStore.getState().annotations],
  };
}

function scaledSize(): { width?: number; height?: number } {
  const size = computeExportCanvasSize();
  const ratio = useExportStore.getState().pixelRatio;
  return size ? { width: Math.round(size.width * ratio), height: Math.round(size.height * ratio) } : {};
}

function stage(): Konva.Stage | null {
  return useImageStore.getState().stageRef;
}

function infoToast(message: string): void {
  toast.info(t("messages:exportFormatChanged"), message, { respectPreference: true });
}

/**
 * The image to save, in the effective format, as the Base64 the canvas gave
 * (the core writes it, WebP included, without the page decoding it); null
 * without a stage.
 */
export async function exportImage(): Promise<{ bytes: EncodedImage; format: ExportFormat } | null> {
  const { format, quality, pixelRatio } = useExportStore.getState();
  const effective = getEffectiveFormat(format);
  if ((format === "jpeg" || format === "webp") && effective === "png") infoToast(t("messages:transparentBackgroundExportedAsPng"));
  if (format === "gif" && effective === "png") infoToast(t("messages:gifExportedAsPng"));
  if (format === "gif") {
    const gif = useRecordedGif.getState().dataUrl;
    if (!gif) throw new ExportError("No GIF data available", "INVALID_INPUT");
    if (effective === "gif") return { bytes: { base64: dataUrlToBase64(gif) }, format: "gif" };
  }
  const s = stage();
  if (!s) return null;
  const size = computeExportCanvasSize();
  const renderFormat = effective === "gif" ? "png" : effective;
  const bytes = exportStageEncoded(s, {
    format: renderFormat,
    quality,
    pixelRatio,
    cropRect: null,
    canvasWidth: size?.width,
    canvasHeight: size?.height,
    document: getExportDocument(),
  });
  return { bytes, format: renderFormat };
}

function notifyFailure(title: string, failure: unknown): void {
  void notifyUser(title, saveFailureText(failure), true);
}

async function announceSaved(path: string, filename: string, closeAfterSave: boolean): Promise<void> {
  const showToast = () => toast.success(t("messages:saved"), t("messages:imageSavedTo", { filename }), path, { respectPreference: true });
  if (!closeAfterSave || !useSettingsStore.getState().showNotifications) return showToast();
  try {
    let granted = await invokePlugin<boolean>("notification", "is_permission_granted");
    if (!granted) granted = (await invokePlugin<string>("notification", "request_permission")) === "granted";
    if (!granted) return showToast();
    await invokePlugin("notification", "notify", { title: t("messages:saved"), body: `${t("messages:imageSavedTo", { filename })}\n${path}` });
    await invoke("hide_to_tray").catch(() => undefined);
  } catch {
    showToast();
  }
}

export async function quickSave(options: { closeAfterSave?: boolean } = {}): Promise<string | null> {
  const store = useExportStore.getState();
  if (store.isExporting) return null;
  store.startExport("quickSave");
  try {
    const image = await exportImage();
    if (!image) {
      void notifyUser(t("messages:saveFailed"), t("messages:noImageToSave"), true);
      return null;
    }
    const settings = useSettingsStore.getState();
    const { filenameTemplate, exportCounter, incrementCounter } = useExportStore.getState();
    const saved = await saveImageToLocation({
      format: image.format,
      saveLocation: settings.saveLocation,
      customSavePath: settings.customSavePath,
      filenameTemplate,
      counter: exportCounter,
      ...scaledSize(),
      bytes: image.bytes,
      onSuccess: incrementCounter,
    });
    const path = stripVerbatimPrefix(saved.savedPath);
    useExportStore.getState().setLastSavePath(path);
    await announceSaved(path, saved.filename, options.closeAfterSave === true);
    return saved.savedPath;
  } catch (e) {
    logError("quickSave", e);
    notifyFailure(SAVE_FAILED, e);
    return null;
  } finally {
    useExportStore.getState().finishExport();
  }
}

export async function saveAs(): Promise<string | null> {
  const store = useExportStore.getState();
  if (store.isExporting) return null;
  store.startExport("saveAs");
  try {
    const effective = getEffectiveFormat(store.format);
    const fileFormat = effective === "gif" && !useRecordedGif.getState().dataUrl ? "png" : effective;
    const defaultName = buildFilename(fileFormat, store.filenameTemplate, { counter: store.exportCounter, ...scaledSize() });
    const chosen = await showSaveDialog(defaultName, fileFormat);
    if (!chosen) return null;
    const image = await exportImage();
    if (!image) {
      void notifyUser(t("messages:saveFailed"), t("messages:noImageToSave"), true);
      return null;
    }
    const savedPath = await saveExport(chosen, image.bytes);
    const path = stripVerbatimPrefix(savedPath);
    useExportStore.getState().setLastSavePath(path);
    toast.success(t("messages:saved"), t("messages:imageSavedTo", { filename: fileNameFromPath(savedPath) }), path, {
      respectPreference: true,
    });
    return savedPath;
  } catch (e) {
    logError("saveAs", e);
    notifyFailure(SAVE_FAILED, e);
    return null;
  } finally {
    useExportStore.getState().finishExport();
  }
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

let hideMainWindow: () => void = () => void invoke("hide_window").catch(() => undefined);
/** Tests observe the hide after a copy that closes the window. */
export function setHideMainWindow(fn: (() => void) | null): void {
  hideMainWindow = fn ?? (() => void invoke("hide_window").catch(() => undefined));
}

export async function copyToClipboard(options: { closeAfterCopy?: boolean } = {}): Promise<boolean> {
  const store = useExportStore.getState();
  if (store.isExporting) return false;
  store.startExport("clipboard");
  recordSupportTrace("clipboard.ui.started");
  try {
    const annotations = useAnnotationStore.getState();
    if (annotations.editingTextId) {
      annotations.commitPendingTextEdit();
      await nextFrame();
    }
    recordSupportTrace("clipboard.ui.before_export");
    const s = stage();
    const size = computeExportCanvasSize();
    // The clipboard takes Base64: the canvas's own is handed on as it is.
    const image = s
      ? exportStageEncoded(s, {
          format: "png",
          quality: 1,
          pixelRatio: useExportStore.getState().pixelRatio,
          canvasWidth: size?.width,
          canvasHeight: size?.height,
          document: getExportDocument(),
        })
      : null;
    recordSupportTrace("clipboard.ui.after_export");
    if (!image) {
      void notifyUser(t("messages:copyFailed"), t("messages:noImageToCopy"), true);
      return false;
    }
    const base64 = image.base64;
    recordSupportTrace("clipboard.ui.before_native");
    await copyImageToClipboard(base64);
    recordSupportTrace("clipboard.ui.after_native");
    const message = options.closeAfterCopy ? t("messages:imageCopiedToClipboardWindowWillHide") : t("messages:imageCopiedToClipboard");
    toast.success(t("messages:copied"), message, undefined, { respectPreference: true });
    void notifyUser(t("messages:copied"), message);
    if (options.closeAfterCopy) setTimeout(() => hideMainWindow(), 1200);
    return true;
  } catch (e) {
    const category = e && typeof e === "object" && typeof (e as { category?: unknown }).category === "string" ? (e as { category: string }).category : "internal";
    recordSupportTrace("clipboard.ui.error", `category=${category}`);
    logError("copyToClipboard", e);
    void notifyUser(t("messages:copyFailed"), t("messages:couldNotCopyToClipboard"), true);
    return false;
  } finally {
    useExportStore.getState().finishExport();
    recordSupportTrace("clipboard.ui.finished");
  }
}

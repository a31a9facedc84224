// The thumbnail window's buttons and the tray's requests that are not captures.
import { restoreMainWindow, base64ToBytes } from "../../capture";
import { useExportStore } from "../../editor/export/exportStore";
import i18n from "../../i18n";
import { useUIStore } from "../../stores/uiStore";
import { notifyUser, toast } from "../../ui";
import { copyImageToClipboard, writeClipboardText } from "../neighbours/clipboard";
import { editorExport } from "../neighbours/editorExport";
import { ocrService } from "../neighbours/ocr";
import { getSettings } from "../neighbours/settings";
import { translationService } from "../neighbours/translation";
import { forceCheckForUpdate } from "../neighbours/updater";
import { upload } from "../neighbours/upload";
import type { ControllerState } from "./controller";
import { logError } from "./log";
import { currentTargetLanguage } from "./targetLanguage";

const t = (key: string, options?: Record<string, unknown>) => i18n.t(key, options ?? {});

function errorBoth(title: string, message: string): void {
  toast.error(title, message);
  void notifyUser(title, message, true);
}

function showSharingHint(): void {
  toast.info(t("modals:settings.sharing.title"), t("modals:settings.sharing.enableDescription"));
}

export function createThumbnailActions(state: ControllerState) {
  const notify = () => getSettings().showNotifications;

  async function copy(image: string): Promise<void> {
    try {
      await copyImageToClipboard(image);
      if (notify()) toast.success(t("messages:copied"), t("messages:copiedToClipboard"));
      await notifyUser(t("messages:copied"), t("messages:copiedToClipboard"));
    } catch (e) {
      logError("useHotkeys:thumbnailAction:copy", e);
      errorBoth(t("messages:copyFailed"), t("messages:couldNotCopyToClipboard"));
    }
  }

  async function save(image: string): Promise<void> {
    const settings = getSettings();
    try {
      const { filenameTemplate, exportCounter, incrementCounter } = useExportStore.getState();
      const saved = await editorExport.saveImageToLocation({
        format: "png",
        saveLocation: settings.saveLocation,
        customSavePath: settings.customSavePath,
        filenameTemplate,
        counter: exportCounter,
        bytes: base64ToBytes(image),
        onSuccess: incrementCounter,
      });
      const path = saved.savedPath ?? saved.path;
      if (notify()) toast.success(t("messages:saved"), t("messages:savedToFilename", { filename: saved.filename }), path);
      await notifyUser(t("messages:saved"), t("messages:savedToPath", { path }));
    } catch (e) {
      logError("useHotkeys:thumbnailAction:save", e);
      errorBoth(t("messages:saveFailed"), t("messages:couldNotSaveImage"));
    }
  }

  async function ocr(image: string): Promise<void> {
    try {
      const scan = await ocrService.scan(`data:image/png;base64,${image}`);
      if (scan.error) {
        errorBoth(t("messages:ocrFailed"), scan.error || t("messages:failedToScanText"));
      } else if (scan.text?.trim()) {
        await writeClipboardText(scan.text);
        if (notify()) toast.success(t("messages:ocr"), t("messages:textCopiedToClipboard"));
        await notifyUser(t("messages:ocr"), t("messages:textCopiedToClipboard"));
      } else {
        if (notify()) toast.info(t("messages:ocr"), t("messages:noTextFound"));
        await notifyUser(t("messages:ocr"), t("messages:noTextFound"));
      }
    } catch (e) {
      logError("useHotkeys:thumbnailAction:ocr", e);
      errorBoth(t("messages:ocrFailed"), t("messages:failedToScanText"));
    }
  }

  async function translate(image: string): Promise<void> {
    try {
      const scan = await ocrService.scan(`data:image/png;base64,${image}`);
      if (scan.error || !scan.text?.trim()) {
        await notifyUser(t("messages:translate.noText"), t("messages:translate.noTextDesc"), true);
        return;
      }
      const reply = await translationService.translate(scan.text, currentTargetLanguage());
      if (reply.success && reply.translatedText) {
        await writeClipboardText(reply.translatedText);
        await notifyUser(t("messages:translate.copied"), reply.translatedText.slice(0, 60));
      } else {
        await notifyUser(t("messages:translate.failed"), translationService.classifyError(reply), true);
      }
    } catch (e) {
      console.error("Thumbnail translate error:", e);
      toast.error(t("messages:translate.failed"), t("messages:translate.failedDesc"));
    }
  }

  async function thumbnailAction(payload: { action?: string } | undefined): Promise<void> {
    const action = payload?.action;
    const image = state.lastBeautifiedImage;
    switch (action) {
      case "edit":
        await restoreMainWindow();
        return;
      case "upload":
        await restoreMainWindow();
        if (!upload.preferences().enabled) showSharingHint();
        else await upload.uploadToCloud();
        return;
      case "copy":
        if (!image) return errorBoth(t("messages:copyFailed"), t("messages:noImageAvailableToCopy"));
        return copy(image);
      case "save":
        if (!image) return errorBoth(t("messages:saveFailed"), t("messages:noImageAvailableToSave"));
        return save(image);
      case "ocr":
        if (!image) return errorBoth(t("messages:ocrFailed"), t("messages:noImageAvailableForOcr"));
        return ocr(image);
      case "translate":
        if (!image) {
          toast.error(t("messages:translate.failed"), t("messages:translate.noScreenshot"));
          return;
        }
        return translate(image);
      default:
        return;
    }
  }

  async function trayUploadLast(): Promise<void> {
    const image = state.lastBeautifiedImage;
    if (!image) {
      toast.info(t("messages:shareLink"), t("messages:noScreenshotToUpload"));
      return;
    }
    if (!upload.preferences().enabled) return showSharingHint();
    await upload.uploadToCloud(image).catch((e) => console.error("[tray-upload-last]", e));
  }

  async function trayPreferences(): Promise<void> {
    await restoreMainWindow();
    useUIStore.getState().openSettings();
  }

  async function trayAbout(): Promise<void> {
    await restoreMainWindow();
    useUIStore.getState().openAboutModal();
  }

  async function trayCheckUpdates(): Promise<void> {
    await restoreMainWindow();
    const { update, failure } = await forceCheckForUpdate();
    if (update) return; // the update dialog shows it
    if (failure) toast.error(t("messages:updateCheckFailed"), failure);
    else toast.info(t("messages:noUpdates"), t("messages:latestVersionRunning"));
  }

  return { thumbnailAction, trayUploadLast, trayPreferences, trayAbout, trayCheckUpdates };
}

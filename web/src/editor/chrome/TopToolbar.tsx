// The row above the canvas: captures, QR and pin, clear, undo and redo,
// the panel toggles, text recognition, about and settings.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useClipboardImageCapability } from "../../clipboard/useClipboardImageCapability";
import { emit } from "../../native";
import { useUIStore } from "../../stores/uiStore";
import { classNames } from "../../ui";
import { toast } from "../../ui/toast";
import { useAnnotationStore } from "../document/annotationStore";
import { useHistoryStore } from "../history/historyStore";
import { useImageStore } from "../image/imageStore";
import { logError } from "../log";
import { editorNeighbours, useRecordingBusyStore, useTextSelectionStore } from "./neighbours";
import { copySelectedText, toggleTextSelection } from "./textSelection";

export type CaptureKind = "screen" | "region" | "window" | "gif";

const BUTTON = "flex h-8 items-center gap-1 rounded-lg px-2.5 text-sm text-gray-700 hover:bg-black/5 disabled:opacity-40 dark:text-gray-200 dark:hover:bg-white/10";
const ON = "bg-sky-500/20 text-sky-700 dark:text-sky-300";

export function UndoRedoButtons() {
  const canUndo = useHistoryStore((h) => h.past.length > 0);
  const canRedo = useHistoryStore((h) => h.future.length > 0);
  return (
    <>
      <button type="button" className={BUTTON} disabled={!canUndo} title="Undo (Ctrl+Z / Cmd+Z)" aria-label="Undo" onClick={() => useAnnotationStore.getState().undo()}>
        ↶
      </button>
      <button type="button" className={BUTTON} disabled={!canRedo} title="Redo (Ctrl+Shift+Z / Cmd+Shift+Z)" aria-label="Redo" onClick={() => useAnnotationStore.getState().redo()}>
        ↷
      </button>
    </>
  );
}

export function RecordGifButton({ onCapture }: { onCapture: (kind: CaptureKind) => Promise<unknown> }) {
  const { t } = useTranslation("toolbar");
  const busy = useRecordingBusyStore((r) => r.busy);
  return (
    <button type="button" className={BUTTON} disabled={busy} title={t("recordGifShortcut")} onClick={() => onCapture("gif").catch((e) => console.error("Failed to start GIF capture:", e))}>
      {t("recordGif")}
    </button>
  );
}

export interface TopToolbarProps {
  onCapture: (kind: CaptureKind) => Promise<unknown>;
  onCaptureFullscreen: () => Promise<unknown>;
  captureError?: string | null;
  platformWarning?: string | null;
}

export function TopToolbar({ onCapture, onCaptureFullscreen, captureError, platformWarning }: TopToolbarProps) {
  const { t } = useTranslation("toolbar");
  const ui = useUIStore();
  const hasImage = useImageStore((s) => s.imageUrl !== null);
  const textSelect = useTextSelectionStore((s) => s.enabled);
  const selectedText = useTextSelectionStore((s) => s.selectedText);
  const [fullBusy, setFullBusy] = useState(false);
  const [scanningQr, setScanningQr] = useState(false);
  const markup = useClipboardImageCapability().supported;

  const full = () => {
    setFullBusy(true);
    onCaptureFullscreen()
      .catch((e) => logError("TopToolbar:captureFullscreen", e))
      .finally(() => setFullBusy(false));
  };
  const scanQr = async () => {
    setScanningQr(true);
    try {
      const text = await editorNeighbours().scanQr();
      if (text) useUIStore.getState().openQrModal(text);
      else toast.info(t("noQrCode"), t("noQrCodeFoundInImage"));
    } catch (e) {
      toast.error(t("scanFailed"), e instanceof Error && e.message ? e.message : t("failedToScanImageForQrCode"));
    } finally {
      setScanningQr(false);
    }
  };
  const pin = () =>
    editorNeighbours()
      .pinScreenshot()
      .catch((e) => {
        logError("TopToolbar:pinScreenshot", e);
        toast.error(t("pin"), "Could not capture screenshot");
      });
  const clear = () => {
    useImageStore.getState().clearCanvas();
    useAnnotationStore.getState().clearAnnotations();
    useTextSelectionStore.getState().clear();
  };
  const ocr = async () => {
    ui.startOcrLoading();
    try {
      const r = await editorNeighbours().scanText();
      if (r.error || r.text === undefined) useUIStore.getState().setOcrError(r.error || t("ocrScanFailed"));
      else useUIStore.getState().setOcrResult(r.text);
    } catch (e) {
      useUIStore.getState().setOcrError(e instanceof Error && e.message ? e.message : t("ocrScanFailed"));
    }
    useUIStore.getState().openOcrModal();
  };

  return (
    <div className="flex h-11 items-center gap-1 rounded-2xl bg-white/70 px-2 shadow dark:bg-gray-800/70" data-top-toolbar="">
      <button type="button" className={BUTTON} disabled={fullBusy} title={t("captureFullScreenScreenshot")} onClick={full}>
        {t("full")}
      </button>
      <button type="button" className={BUTTON} title={t("captureRegion")} onClick={() => onCapture("region").catch((e) => logError("TopToolbar:captureRegion", e))}>
        {t("region")}
      </button>
      {markup && (
        <button type="button" className={BUTTON} disabled={fullBusy} title={t("markupDescription")} onClick={() => void emit("hotkey-capture-markup").catch((e) => logError("TopToolbar:markup", e))}>
          {t("markup")}
        </button>
      )}
      <RecordGifButton onCapture={onCapture} />
      <button type="button" className={BUTTON} title={t("selectWindowToCapture")} onClick={() => onCapture("window").catch((e) => logError("TopToolbar:captureWindow", e))}>
        {t("window")}
      </button>
      {hasImage && (
        <>
          <span className="mx-1 h-5 w-px bg-black/10 dark:bg-white/10" />
          <button type="button" className={BUTTON} disabled={scanningQr} title={t("scanQrCodeInImage")} onClick={() => void scanQr()}>
            {scanningQr ? t("scanning") : t("scanQrCode")}
          </button>
          <button type="button" className={BUTTON} title={t("pinCurrentScreenshotShortcut")} onClick={() => void pin()}>
            {t("pin")}
          </button>
          <button type="button" className={BUTTON} title={t("clearCurrentScreenshotAndAnnotations")} onClick={clear}>
            {t("clear")}
          </button>
        </>
      )}
      <span className="mx-1 h-5 w-px bg-black/10 dark:bg-white/10" />
      <UndoRedoButtons />
      {hasImage && (
        <>
          <span className="mx-1 h-5 w-px bg-black/10 dark:bg-white/10" />
          <button type="button" data-panel-toggle="" className={classNames(BUTTON, ui.isEditPanelOpen && ON)} title={t("toggleEditPanelShortcut")} onClick={() => ui.toggleEditPanel()}>
            Edit
          </button>
          <button type="button" data-panel-toggle="" className={classNames(BUTTON, ui.isExportPanelOpen && ON)} title={t("toggleExportPanelShortcut")} onClick={() => ui.toggleExportPanel()}>
            Export
          </button>
        </>
      )}
      {captureError && <span className="truncate text-xs text-red-600">{captureError}</span>}
      {platformWarning && <span className="truncate text-xs text-amber-600">{platformWarning}</span>}
      <div className="flex-1" />
      <button type="button" className={BUTTON} disabled={!hasImage || ui.isOcrLoading} title={t("extractTextFromImageOcr")} onClick={() => void ocr()}>
        {t("extractTextOcr")}
      </button>
      <button type="button" className={classNames(BUTTON, textSelect && ON)} aria-pressed={textSelect} title={t("toggleTextSelectionModeShortcut")} onClick={() => void toggleTextSelection(t, hasImage)}>
        {t("textSelectModeShortcut")}
      </button>
      {textSelect && selectedText && (
        <button type="button" className={BUTTON} onClick={() => void copySelectedText(t, { ok: t("selectedTextCopiedToClipboard"), failed: t("failedToCopyTextToClipboard") })}>
          {t("copySelectedText")}
        </button>
      )}
      <button type="button" className={BUTTON} title={t("aboutQuorvane")} onClick={() => ui.openAboutModal()}>
        {t("about")}
      </button>
      <button type="button" className={BUTTON} title={t("openSettings")} onClick={() => ui.openSettings()}>
        {t("settings")}
      </button>
    </div>
  );
}

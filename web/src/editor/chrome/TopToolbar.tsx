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
import { copySelectedWords, runEditorOcr, runQrScan, TOOLBAR_COPY, TOOLBAR_TEXT_SELECT, toggleTextSelect } from "../../ocr/editorActions";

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
  const imageUrl = useImageStore((s) => s.imageUrl);
  const hasImage = imageUrl !== null;
  const textSelect = useTextSelectionStore((s) => s.isTextSelectMode);
  const scanningWords = useTextSelectionStore((s) => s.isScanning);
  const selectedText = useTextSelectionStore((s) => (s.selectedWordIds.size > 0 ? s.getSelectedText() : ""));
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
    if (!imageUrl || scanningQr) return;
    setScanningQr(true);
    await runQrScan(imageUrl, t).finally(() => setScanningQr(false));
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
          <button type="button" className={BUTTON} disabled={scanningQr} title={t("scanQrCodeInImage")} data-action="qr" onClick={() => void scanQr()}>
            {scanningQr ? t("scanning") : t("qr")}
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
      <button
        type="button"
        className={BUTTON}
        disabled={!hasImage || ui.isOcrLoading}
        title={t("extractTextFromImageOcr")}
        data-action="ocr"
        onClick={() => imageUrl && void runEditorOcr(imageUrl, t)}
      >
        {ui.isOcrLoading && <span className="h-3.5 w-3.5 animate-spin-stepped rounded-full border-2 border-current border-t-transparent" aria-hidden="true" />}
        {t("extractTextOcr")}
      </button>
      <button
        type="button"
        className={classNames(BUTTON, textSelect && ON)}
        aria-pressed={textSelect}
        disabled={!hasImage || scanningWords}
        title={t("toggleTextSelectionModeShortcut")}
        data-action="text-select"
        onClick={() => void toggleTextSelect(imageUrl, t, TOOLBAR_TEXT_SELECT)}
      >
        {t("textSelectModeShortcut")}
      </button>
      {textSelect && selectedText && (
        <button type="button" className={BUTTON} data-action="copy-selected-text" onClick={() => void copySelectedWords(t, TOOLBAR_COPY, true)}>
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

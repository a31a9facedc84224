// The finished GIF over the editor: the animation, its size, length, frame
// count and dimensions, and what to do with it.
import { useEffect, useState } from "react";
import { useTranslation } from "../i18n";
import { quickSave, saveAs } from "../editor/export/exportFlows";
import { useExportStore } from "../editor/export/exportStore";
import { openImageInEditor } from "../main/neighbours/editor";
import { useCaptureRequest } from "../main/capture/CaptureRequestContext";
import { useRecordingStore } from "./recordingStore";
import { gifFirstFramePng } from "./gifFirstFrame";

/** Megabytes the data URL's Base64 text stands for, to one decimal. */
export function gifSizeMb(dataUrl: string): string {
  return ((dataUrl.length * 0.75) / 1024 / 1024).toFixed(1);
}

const BUTTON = "rounded-lg px-3 py-1.5 text-sm disabled:opacity-50";

export function GifPreviewDialog() {
  const { t } = useTranslation("toolbar");
  const requestCapture = useCaptureRequest();
  const status = useRecordingStore((s) => s.status);
  const dataUrl = useRecordingStore((s) => s.gifDataUrl);
  const elapsedSeconds = useRecordingStore((s) => s.elapsedSeconds);
  const frameCount = useRecordingStore((s) => s.frameCount);
  const [saving, setSaving] = useState(false);
  const [natural, setNatural] = useState<{ width: number; height: number } | null>(null);
  const open = status === "done" && dataUrl !== null;

  const finishSaved = () => {
    useRecordingStore.getState().discardGif();
    useExportStore.getState().setFormat("png");
    useRecordingStore.getState().setStatus("idle");
  };
  const save = async (how: "save" | "saveAs") => {
    if (saving || !useRecordingStore.getState().gifDataUrl) return;
    setSaving(true);
    try {
      useExportStore.getState().setFormat("gif");
      const saved = how === "save" ? await quickSave() : await saveAs();
      if (saved) finishSaved();
    } catch (e) {
      console.error("Failed to save GIF:", e);
    } finally {
      setSaving(false);
    }
  };
  const discard = () => {
    useRecordingStore.getState().discardGif();
    useExportStore.getState().setFormat("png");
    useRecordingStore.getState().setStatus("idle");
  };
  const reRecord = async () => {
    try {
      const outcome = await requestCapture("gif");
      if (outcome.status === "started") useRecordingStore.getState().setGifDataUrl(null);
    } catch (e) {
      console.error("Failed to start re-record:", e);
    }
  };
  const editFirstFrame = async () => {
    const url = useRecordingStore.getState().gifDataUrl;
    if (!url) return;
    try {
      const frame = await gifFirstFramePng(url);
      openImageInEditor(frame.bytes, frame.width, frame.height);
      useExportStore.getState().setFormat("gif");
    } catch (e) {
      console.error("Failed to load GIF frame:", e);
    }
    // The data URL stays, so the export can still write the animation.
    useRecordingStore.getState().resetRecording();
    useRecordingStore.getState().setStatus("idle");
  };

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      const mod = e.ctrlKey || e.metaKey;
      const key = e.key.toLowerCase();
      if (e.key === "Escape") {
        e.preventDefault();
        discard();
      } else if (mod && e.shiftKey && key === "s") {
        e.preventDefault();
        void save("saveAs");
      } else if ((mod && key === "s") || e.key === "Enter") {
        e.preventDefault();
        void save("save");
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  if (!open) return null;
  const modifier = navigator.userAgent.includes("Mac") ? "⌘" : "Ctrl+";
  return (
    <div className="fixed inset-0 z-[60] flex items-center justify-center bg-black/50" data-testid="gif-preview">
      <div className="glass floating-panel flex w-full max-w-[672px] flex-col gap-3 p-4">
        <div className="flex items-center justify-between">
          <h2 className="text-base font-semibold">{t("gifPreview")}</h2>
          <button type="button" aria-label={t("discardGif")} disabled={saving} onClick={discard}>
            ✕
          </button>
        </div>
        <img
          src={dataUrl}
          alt={t("gifPreview")}
          className="mx-auto max-h-[60vh] object-contain"
          onLoad={(e) => setNatural({ width: e.currentTarget.naturalWidth, height: e.currentTarget.naturalHeight })}
        />
        <div className="flex flex-col gap-1 text-xs opacity-80" data-testid="gif-facts">
          <div className="flex gap-4">
            <span>📁 {t("gifFileSize", { size: gifSizeMb(dataUrl) })}</span>
            <span>⏱ {t("gifDuration", { duration: elapsedSeconds.toFixed(1) })}</span>
            <span>🎞 {t("gifFrames", { count: frameCount })}</span>
          </div>
          {natural && <span>📐 {t("gifDimensions", natural)}</span>}
        </div>
        <div className="flex items-center gap-2">
          <button type="button" className={BUTTON} disabled={saving} onClick={discard}>
            {t("discardGif")}
          </button>
          <button type="button" className={BUTTON} disabled={saving} onClick={() => void reRecord()}>
            {t("reRecord")}
          </button>
          <div className="flex-1" />
          <button type="button" className={BUTTON} disabled={saving} title={t("editGifHint")} onClick={() => void editFirstFrame()}>
            {t("editFirstFrame")}
          </button>
          <button type="button" className={BUTTON} disabled={saving} onClick={() => void save("saveAs")}>
            {t("saveGifAs")}
          </button>
          <button type="button" className={`${BUTTON} bg-purple-600 text-white`} disabled={saving} onClick={() => void save("save")}>
            {saving ? t("sidebar:saving") : t("saveGif")}
          </button>
        </div>
        <div className="flex gap-4 text-[11px] opacity-60">
          <span>{`Esc · ${t("discardGif")}`}</span>
          <span>{`${modifier}S · ${t("saveGif")}`}</span>
          <span>{`${modifier}⇧S · ${t("saveGifAs")}`}</span>
        </div>
      </div>
    </div>
  );
}

// The OCR dialog: the recognised text (as text, never markup) with Copy and
// Translate, or the failure, or that nothing was found.
import { useEffect, useId, useRef, useState } from "react";
import i18n, { useTranslation } from "../i18n";
import { translationService } from "../main/neighbours/translation";
import { useSettingsStore } from "../stores/settingsStore";
import { useUIStore } from "../stores/uiStore";
import { Modal, ModalHeader } from "../ui/Modal";

export const COPY_FEEDBACK_MS = 2_000;

async function translateOcrText(text: string): Promise<void> {
  const ui = useUIStore.getState();
  if (!text.trim() || ui.isTranslating) return;
  ui.setTranslationSourceText(text);
  ui.setTranslationError(null);
  ui.setIsTranslating(true);
  try {
    const result = await translationService.translate(text, useSettingsStore.getState().translationTargetLanguage);
    useUIStore.getState().setTranslationResult(result);
    if (result.success) {
      useUIStore.getState().setTranslationError(null);
      useUIStore.getState().setDetectedLanguage(result.sourceLang ?? null);
    } else {
      useUIStore.getState().setTranslationError(translationService.classifyError(result));
    }
  } catch (e) {
    console.error("Failed to translate OCR text:", e);
    useUIStore.getState().setTranslationResult(null);
    useUIStore.getState().setTranslationError(i18n.t("messages:translate.failedDesc"));
  } finally {
    useUIStore.getState().setIsTranslating(false);
    useUIStore.getState().closeOcrModal();
    useUIStore.getState().openTranslationModal();
  }
}

export function OcrResultModal() {
  const { t } = useTranslation(["modals", "messages", "common"]);
  const titleId = useId();
  const open = useUIStore((s) => s.isOcrModalOpen);
  const text = useUIStore((s) => s.ocrResult);
  const error = useUIStore((s) => s.ocrError);
  const translating = useUIStore((s) => s.isTranslating);
  const close = useUIStore((s) => s.closeOcrModal);
  const [copied, setCopied] = useState(false);
  const copyTimer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    if (open) setCopied(false);
    return () => clearTimeout(copyTimer.current);
  }, [open]);

  if (!open) return null;
  const state = error ? "failed" : text ? "text" : "empty";

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text ?? "");
      setCopied(true);
      clearTimeout(copyTimer.current);
      copyTimer.current = setTimeout(() => setCopied(false), COPY_FEEDBACK_MS);
    } catch (e) {
      console.error("Failed to copy text:", e);
    }
  };

  return (
    <Modal labelledBy={titleId} width={560} onBackdrop={close} onEscape={close}>
      <ModalHeader id={titleId} title={t("modals:ocr.title")} closeLabel={t("common:close")} onClose={close} />
      <div className="flex flex-col gap-2 overflow-auto px-5 py-4" data-ocr-state={state}>
        {state === "failed" && (
          <>
            <p className="text-sm font-medium text-red-600 dark:text-red-400">{t("modals:ocr.failed")}</p>
            <p className="whitespace-pre-wrap break-words text-sm opacity-80">{error}</p>
          </>
        )}
        {state === "text" && (
          <>
            <p className="text-xs opacity-70">{t("modals:ocr.extractedFromImage")}</p>
            <textarea
              readOnly
              aria-label={t("modals:ocr.extractedTextAria")}
              className="h-64 w-full resize-none rounded-lg border border-black/10 bg-white/60 p-3 font-mono text-sm dark:border-white/10 dark:bg-black/20"
              value={text ?? ""}
            />
          </>
        )}
        {state === "empty" && (
          <>
            <p className="text-sm font-medium">{t("modals:ocr.noTextFound")}</p>
            <p className="text-sm opacity-70">{t("modals:ocr.noTextDetected")}</p>
          </>
        )}
      </div>
      {state === "text" && (
        <div className="flex justify-end gap-2 border-t border-black/5 px-5 py-3 dark:border-white/5">
          <button type="button" className="glass-btn px-4 py-1.5 text-sm" disabled={translating} onClick={() => void translateOcrText(text ?? "")}>
            {translating ? t("messages:translate.translating") : t("messages:translate.translateBtn")}
          </button>
          <button type="button" className="glass-btn px-4 py-1.5 text-sm" onClick={close}>
            {t("common:close")}
          </button>
          <button type="button" className="rounded-lg bg-purple-500 px-4 py-1.5 text-sm font-medium text-white hover:bg-purple-600" data-action="copy-ocr-text" onClick={() => void copy()}>
            {copied ? t("messages:copied") : t("modals:ocr.copyText")}
          </button>
        </div>
      )}
    </Modal>
  );
}

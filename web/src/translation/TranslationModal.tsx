// The main page's translation dialog: a source text, its translation into
// the chosen target, Retry and copying either text. It translates by itself
// whenever it is open without a successful result.
import { useCallback, useEffect, useId, useRef, useState } from "react";
import i18n, { useTranslation } from "../i18n";
import { useSettingsStore } from "../stores/settingsStore";
import { useUIStore } from "../stores/uiStore";
import { toast } from "../ui";
import { Modal } from "../ui/Modal";
import { TARGET_LANGUAGES } from "./languages";
import { translationService, writeClipboardText, type TranslationResult } from "./translationService";

export const COPIED_FOR_MS = 1500;

const asResult = (value: unknown): TranslationResult | null =>
  value && typeof value === "object" && "success" in value ? (value as TranslationResult) : null;

// Only the last run started may store its outcome: a Retry or a new target
// while one runs makes the earlier reply stale.
let latestRun = 0;

export async function runTranslation(setElapsed: (seconds: number | null) => void): Promise<void> {
  const ui = useUIStore.getState();
  const text = ui.translationSourceText;
  const mine = ++latestRun;
  const current = () => mine === latestRun;
  if (text.trim() === "") {
    ui.setTranslationResult(null);
    ui.setTranslationError(null);
    ui.setDetectedLanguage(null);
    ui.setIsTranslating(false);
    setElapsed(null);
    return;
  }
  const started = performance.now();
  ui.setIsTranslating(true);
  ui.setTranslationError(null);
  setElapsed(null);
  try {
    try {
      const detected = await translationService.detectLanguage(text);
      if (current() && detected) useUIStore.getState().setDetectedLanguage(detected);
    } catch {
      // Detection never holds the translation up.
    }
    const result = await translationService.translate(text, useSettingsStore.getState().translationTargetLanguage);
    if (!current()) return;
    const after = useUIStore.getState();
    after.setTranslationResult(result);
    setElapsed((performance.now() - started) / 1000);
    if (result.success) {
      after.setTranslationError(null);
      if (result.sourceLang) after.setDetectedLanguage(result.sourceLang);
    } else {
      after.setTranslationError(translationService.classifyError(result));
    }
  } catch (e) {
    if (!current()) return;
    console.error("Translation request failed:", e);
    const after = useUIStore.getState();
    after.setTranslationResult(null);
    after.setTranslationError(i18n.t("messages:translate.failedDesc"));
    setElapsed(null);
  } finally {
    if (current()) useUIStore.getState().setIsTranslating(false);
  }
}

function CopyButton({ label, copiedLabel, disabled, onCopy }: { label: string; copiedLabel: string; disabled: boolean; onCopy: () => Promise<boolean> }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), COPIED_FOR_MS);
    return () => clearTimeout(t);
  }, [copied]);
  return (
    <button
      type="button"
      className="glass-btn px-3 py-1.5 text-sm disabled:opacity-50"
      disabled={disabled}
      onClick={() => void onCopy().then((ok) => ok && setCopied(true))}
    >
      {copied ? copiedLabel : label}
    </button>
  );
}

export function TranslationModal() {
  const open = useUIStore((s) => s.isTranslationModalOpen);
  return open ? <OpenTranslationModal /> : null;
}

function OpenTranslationModal() {
  const { t } = useTranslation();
  const titleId = useId();
  const source = useUIStore((s) => s.translationSourceText);
  const result = asResult(useUIStore((s) => s.translationResult));
  const error = useUIStore((s) => s.translationError);
  const busy = useUIStore((s) => s.isTranslating);
  const detected = useUIStore((s) => s.detectedLanguage);
  const target = useSettingsStore((s) => s.translationTargetLanguage);
  const [elapsed, setElapsed] = useState<number | null>(null);
  const mounted = useRef(true);
  const safeElapsed = useCallback((s: number | null) => mounted.current && setElapsed(s), []);

  const succeeded = result?.success === true;
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  useEffect(() => {
    if (succeeded) return;
    runTranslation(safeElapsed).catch((e) => {
      if (mounted.current) console.error("Translation modal effect failed:", e);
    });
    // A failed result is tried again when the text or the target changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [succeeded, source, target]);

  const close = () => useUIStore.getState().closeTranslationModal();
  const copy = async (text: string, which: "original" | "translation") => {
    try {
      await writeClipboardText(text);
      toast.success(t("messages:copied"), t(which === "original" ? "modals:translation.originalCopied" : "modals:translation.translationCopied"));
      return true;
    } catch (e) {
      console.error(which === "original" ? "Failed to copy original text:" : "Failed to copy translated text:", e);
      toast.error(t("messages:copyFailed"), t(which === "original" ? "modals:translation.originalCopyFailed" : "modals:translation.translationCopyFailed"));
      return false;
    }
  };
  const pickTarget = (code: string) => {
    useSettingsStore.getState().setTranslationTargetLanguage(code);
    const ui = useUIStore.getState();
    ui.setTranslationResult(null);
    ui.setTranslationError(null);
  };

  const translated = succeeded && result?.translatedText ? result.translatedText : "";
  const providerName =
    result?.provider === "ai" ? t("modals:translation.providerAi") : result?.provider === "google" ? t("modals:translation.providerGoogle") : result?.provider;

  let body;
  if (source.trim() === "") {
    body = (
      <div className="p-6 text-center">
        <p className="font-medium">{t("messages:translate.noText")}</p>
        <p className="text-sm opacity-70">{t("modals:translation.noTextDetected")}</p>
      </div>
    );
  } else if (result?.errorType === "NO_PROVIDER") {
    body = (
      <div className="flex flex-col items-center gap-2 p-6 text-center">
        <p className="font-medium">{t("modals:translation.noProvider")}</p>
        <p className="text-sm opacity-70">{t("modals:translation.noProviderDesc")}</p>
        <button
          type="button"
          className="glass-btn px-3 py-1.5 text-sm"
          onClick={() => {
            close();
            useUIStore.getState().openSettings();
          }}
        >
          {t("modals:translation.goToSettings")}
        </button>
      </div>
    );
  } else {
    body = (
      <div className="flex min-h-0 flex-col gap-3 overflow-auto p-5">
        <div className="flex flex-col gap-1">
          <div className="flex items-center gap-2 text-xs font-semibold uppercase opacity-70">
            {t("modals:translation.source")}
            <span className="rounded bg-black/5 px-1.5 normal-case dark:bg-white/10" data-testid="detected-language">
              {detected ? t("modals:translation.detectedLanguage", { language: detected }) : t("modals:translation.auto")}
            </span>
          </div>
          <p dir="auto" className="max-h-40 overflow-auto whitespace-pre-wrap break-words text-sm">
            {source}
          </p>
        </div>
        <div className="flex flex-col gap-1">
          <div className="text-xs font-semibold uppercase opacity-70">{t("modals:translation.translationLabel")}</div>
          <div className="min-h-[4rem] rounded-lg border border-black/10 p-3 text-sm dark:border-white/10" data-testid="translation-box">
            {busy ? (
              <div className="flex flex-col gap-2" aria-busy="true">
                {["w-4/5", "w-3/5", "w-2/3"].map((w) => (
                  <div key={w} className={`h-3 ${w} animate-pulse rounded bg-gray-300/60 dark:bg-gray-600/60`} />
                ))}
              </div>
            ) : error ? (
              <div className="flex items-center justify-between gap-2 text-red-600 dark:text-red-400">
                <span>{error}</span>
                <button type="button" className="glass-btn px-2 py-1 text-xs" onClick={() => void runTranslation(safeElapsed)}>
                  {t("modals:translation.retryTranslation")}
                </button>
              </div>
            ) : translated ? (
              <p dir="auto" className="whitespace-pre-wrap break-words">
                {translated}
              </p>
            ) : (
              <span className="opacity-70">{t("messages:translate.translating")}</span>
            )}
          </div>
          {succeeded && elapsed !== null && result?.provider && (
            <p className="text-xs opacity-60">
              {t("modals:translation.viaFootnote", { provider: providerName, seconds: elapsed.toFixed(1) })}
            </p>
          )}
        </div>
      </div>
    );
  }

  return (
    <Modal labelledBy={titleId} width={560} onBackdrop={close} onEscape={close}>
      <div className="flex items-center gap-3 border-b border-black/5 px-5 py-3 dark:border-white/5">
        <h2 id={titleId} className="flex-1 text-base font-semibold">
          {t("modals:translation.title")}
        </h2>
        <select
          aria-label={t("modals:translation.target")}
          className="glass-btn px-2 py-1 text-sm"
          value={target}
          onChange={(e) => pickTarget(e.target.value)}
        >
          {TARGET_LANGUAGES.map((l) => (
            <option key={l.code} value={l.code}>
              {l.name}
            </option>
          ))}
        </select>
        <button type="button" className="glass-btn h-7 w-7 text-lg leading-none" aria-label={t("modals:translation.close")} onClick={close}>
          ×
        </button>
      </div>
      {body}
      <div className="flex justify-end gap-2 border-t border-black/5 px-5 py-3 dark:border-white/5">
        <button type="button" className="glass-btn px-3 py-1.5 text-sm" onClick={close}>
          {t("modals:translation.close")}
        </button>
        <CopyButton
          label={t("modals:translation.copyOriginal")}
          copiedLabel={t("modals:translation.copiedExclamation")}
          disabled={source.trim() === ""}
          onCopy={() => copy(source, "original")}
        />
        <CopyButton
          label={t("modals:translation.copyTranslation")}
          copiedLabel={t("modals:translation.copiedExclamation")}
          disabled={!translated}
          onCopy={() => copy(translated, "translation")}
        />
      </div>
    </Modal>
  );
}

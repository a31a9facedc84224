// The translation popup: the captured text, its translation, Copy, Retry and
// another target language. Its first content comes from the main page
// ("translation-result"); later translations it makes itself.
import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { emit, getCurrentWindow, invoke, listen } from "../../native";
import { useSettingsStore } from "../../stores/settingsStore";
import { TARGET_LANGUAGES } from "../languages";
import { translationService, writeClipboardText } from "../translationService";
import { useCloseOnBlur } from "./popupFocus";
import { applyResult, INITIAL_VIEW, providerLabel, shortCode, type PopupView } from "./popupState";

export const COPIED_CLOSE_MS = 500;
const LONG_SOURCE = 150;

function Grip() {
  return (
    <svg width="10" height="16" viewBox="0 0 10 16" aria-hidden className="opacity-50">
      {[2, 8].flatMap((x) => [3, 8, 13].map((y) => <circle key={`${x}-${y}`} cx={x} cy={y} r="1.4" fill="currentColor" />))}
    </svg>
  );
}

const buttonClass =
  "rounded-md border border-black/10 px-3 py-1 text-xs font-medium hover:bg-black/5 disabled:opacity-50 dark:border-white/15 dark:hover:bg-white/10";

export function TranslationPopupView({ opaque = false }: { opaque?: boolean }) {
  const storedTarget = useSettingsStore((s) => s.translationTargetLanguage);
  const [view, setView] = useState<PopupView>(INITIAL_VIEW);
  const [retrying, setRetrying] = useState(false);
  const [copied, setCopied] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const closed = useRef(false);
  const viewRef = useRef(view);
  viewRef.current = view;
  // Only the last translation started is shown: a reply to an earlier Retry
  // or target is dropped when it arrives late.
  const run = useRef(0);

  const close = useCallback(() => {
    closed.current = true;
    invoke("close_translation_popup").catch(() => undefined);
  }, []);
  useCloseOnBlur(close);

  useEffect(() => {
    closed.current = false;
    let off: (() => void) | null = null;
    let gone = false;
    void listen("translation-result", (event) => {
      if (closed.current) return;
      const next = applyResult(viewRef.current, event.payload, useSettingsStore.getState().translationTargetLanguage);
      if (!next) return;
      run.current += 1;
      setRetrying(false);
      if (next.status === "ready") setExpanded(false);
      setView(next);
    }).then((unlisten) => {
      if (gone) return unlisten();
      off = unlisten;
      if (!closed.current) void emit("translation-popup-ready", {}).catch(() => undefined);
    });
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    document.addEventListener("keydown", onKey);
    return () => {
      gone = true;
      off?.();
      document.removeEventListener("keydown", onKey);
    };
  }, [close]);

  const translateInto = useCallback(async (target: string) => {
    const data = viewRef.current.data;
    if (!data?.sourceText || !target) return;
    const mine = ++run.current;
    setRetrying(true);
    setView((v) => ({ ...v, status: "loading", errorText: "" }));
    let next: Partial<PopupView>;
    try {
      const result = await translationService.translate(data.sourceText, target);
      if (result.success && result.translatedText) {
        const before = viewRef.current.data ?? data;
        next = {
          status: "ready",
          data: {
            ...before,
            targetLang: target,
            translatedText: result.translatedText,
            detectedLang: result.sourceLang || before.detectedLang,
            provider: result.provider || before.provider,
          },
        };
      } else {
        next = { status: "error", errorText: translationService.classifyError(result) };
      }
    } catch {
      next = { status: "error", errorText: "Could not translate the captured text" };
    }
    if (mine !== run.current) return;
    setView((v) => ({ ...v, ...next }));
    setRetrying(false);
  }, []);

  const retry = () => void translateInto(storedTarget || view.data?.targetLang || "");
  const pickTarget = (code: string) => {
    useSettingsStore.getState().setTranslationTargetLanguage(code);
    void emit("sync-translation-target-language", { targetLang: code }).catch(() => undefined);
    void translateInto(code);
  };
  const copy = async () => {
    const text = view.data?.translatedText;
    if (view.status !== "ready" || !text) return;
    try {
      await writeClipboardText(text);
    } catch {
      return;
    }
    setCopied(true);
    setTimeout(() => {
      setCopied(false);
      close();
    }, COPIED_CLOSE_MS);
  };
  const drag = (e: MouseEvent) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest("select, button")) return;
    void getCurrentWindow().startDragging().catch(() => undefined);
  };

  const { status, data } = view;
  const canRetry = !retrying && !!data?.sourceText && !!(storedTarget || data?.targetLang);
  const source = data?.sourceText ?? "";

  return (
    <div
      className={`absolute flex flex-col overflow-hidden bg-white text-gray-900 dark:bg-neutral-900 dark:text-gray-100 ${
        opaque ? "inset-0" : "inset-1 rounded-xl border border-black/10 shadow-xl dark:border-white/10"
      }`}
      data-testid="translation-popup"
    >
      <header
        className="flex h-11 shrink-0 cursor-move select-none items-center gap-2 border-b border-black/10 px-3 dark:border-white/10"
        onMouseDown={drag}
      >
        <Grip />
        <span aria-hidden>🌐</span>
        <span className="text-sm font-semibold">Translation</span>
        <span className="flex-1" />
        <select
          id="translation-popup-target-language"
          aria-label="Target language"
          className="appearance-none rounded border border-black/10 bg-white px-1.5 py-0.5 text-xs text-gray-900 dark:border-white/15 dark:bg-neutral-800 dark:text-gray-100"
          value={storedTarget}
          onChange={(e) => pickTarget(e.target.value)}
        >
          {TARGET_LANGUAGES.map((l) => (
            <option key={l.code} value={l.code}>
              {shortCode(l.code)}
            </option>
          ))}
        </select>
        <span className="rounded bg-purple-500/15 px-1.5 py-0.5 text-[10px] font-semibold text-purple-700 dark:text-purple-300">
          {shortCode(data?.targetLang || storedTarget) || "EN"}
        </span>
        <button type="button" aria-label="Close" className="rounded p-1 hover:bg-black/5 dark:hover:bg-white/10" onClick={close}>
          ✕
        </button>
      </header>

      <main className="flex min-h-0 flex-1 flex-col gap-3 overflow-auto p-3">
        {status === "loading" && (
          <div className="flex flex-col gap-3" aria-live="polite">
            <p className="text-sm">
              <span className="text-green-500">●</span> Translating...
            </p>
            <div className="h-3 w-4/5 animate-pulse rounded bg-gray-300/60 dark:bg-gray-600/60" />
            <div className="h-3 w-3/5 animate-pulse rounded bg-gray-300/60 dark:bg-gray-600/60" />
          </div>
        )}

        {status === "error" && (
          <>
            <div className="rounded-lg border border-red-400 bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950/40 dark:text-red-300" role="alert">
              {view.errorText || "Translation failed"}
            </div>
            <div className="flex justify-end gap-2">
              <button type="button" className={buttonClass} onClick={close}>
                Close
              </button>
              <button type="button" className={buttonClass} disabled={!canRetry} onClick={retry}>
                {retrying ? "Retrying..." : "Retry"}
              </button>
            </div>
          </>
        )}

        {status === "ready" && data && (
          <>
            <section className="rounded-lg border border-black/10 p-3 dark:border-white/10">
              <div className="mb-1 flex items-center gap-2">
                <h2 className="text-xs font-semibold uppercase opacity-70">Source Text</h2>
                <span className="rounded bg-black/5 px-1.5 text-[10px] dark:bg-white/10">{data.detectedLang || "auto"}</span>
              </div>
              <p dir="auto" className={`whitespace-pre-wrap break-words text-sm ${expanded ? "" : "line-clamp-3"}`}>
                {source}
              </p>
              {source.length > LONG_SOURCE && (
                <button type="button" className="mt-1 text-xs text-purple-600 dark:text-purple-300" onClick={() => setExpanded(!expanded)}>
                  {expanded ? "Collapse" : "Show all"}
                </button>
              )}
            </section>
            <section className="flex min-h-0 flex-1 flex-col rounded-lg border border-black/10 p-3 dark:border-white/10">
              <h2 className="mb-1 text-xs font-semibold uppercase opacity-70">Translation</h2>
              <p dir="auto" className="min-h-0 flex-1 overflow-auto whitespace-pre-wrap break-words text-sm" data-testid="translation-popup-text">
                {data.translatedText}
              </p>
            </section>
            <footer className="flex items-center gap-2">
              <span className="flex-1 text-xs opacity-70">via {providerLabel(data.provider)}</span>
              <button type="button" className={buttonClass} disabled={retrying} onClick={retry}>
                {retrying ? "Retrying..." : "Retry"}
              </button>
              <button type="button" className={buttonClass} onClick={() => void copy()}>
                {copied ? "Copied" : "Copy"}
              </button>
            </footer>
          </>
        )}
      </main>

      <svg className="pointer-events-none absolute bottom-1 right-1 opacity-40" width="10" height="10" viewBox="0 0 10 10" aria-hidden>
        <path d="M9 1 1 9M9 5 5 9" stroke="currentColor" strokeWidth="1.2" />
      </svg>
    </div>
  );
}

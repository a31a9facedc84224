// What the popup shows, and how a "translation-result" from the main page
// changes it.
export type PopupStatus = "loading" | "error" | "ready";

export interface PopupData {
  sourceText: string;
  translatedText: string;
  targetLang: string;
  detectedLang: string;
  provider: string;
}

export interface PopupView {
  status: PopupStatus;
  data: PopupData | null;
  errorText: string;
}

export const INITIAL_VIEW: PopupView = { status: "loading", data: null, errorText: "" };

const text = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);

/** The view after a result; null for a payload the popup ignores. */
export function applyResult(view: PopupView, payload: unknown, storedTarget: string): PopupView | null {
  if (!payload || typeof payload !== "object") return null;
  const p = payload as Record<string, unknown>;
  const sourceText = text(p.sourceText);
  const targetLang = text(p.targetLang);
  const error = text(p.error);
  if (error !== undefined) {
    const data =
      sourceText !== undefined && targetLang !== undefined
        ? {
            sourceText,
            translatedText: view.data?.translatedText ?? "",
            targetLang,
            detectedLang: text(p.detectedLang) ?? view.data?.detectedLang ?? "auto",
            provider: text(p.provider) ?? view.data?.provider ?? "unknown",
          }
        : view.data;
    return { status: "error", data, errorText: error };
  }
  const translatedText = text(p.translatedText);
  if (sourceText === undefined || translatedText === undefined) return null;
  return {
    status: "ready",
    data: {
      sourceText,
      translatedText,
      targetLang: targetLang ?? storedTarget,
      detectedLang: text(p.detectedLang) ?? "auto",
      provider: text(p.provider) ?? "unknown",
    },
    errorText: "",
  };
}

export function providerLabel(provider: string | undefined): string {
  if (!provider) return "Unknown";
  if (provider === "ai") return "AI";
  if (provider === "google") return "Google";
  return provider;
}

export const shortCode = (code: string | undefined) => (code ?? "").slice(0, 2).toUpperCase();

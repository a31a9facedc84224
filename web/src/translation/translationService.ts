// The pages' one way to translate: it reads the provider settings at call
// time, calls the core's translation commands and turns a failure code into
// a text for the user.
import i18n from "../i18n";
import { invoke, invokePlugin } from "../native";
import { useSettingsStore } from "../stores/settingsStore";

/** The core's reply to translate_text; the input checks of the page send only three keys. */
export interface TranslationResult {
  success: boolean;
  translatedText?: string | null;
  sourceLang?: string | null;
  targetLang?: string | null;
  provider?: string | null;
  error?: string | null;
  errorType?: string | null;
}

/** What translate_text and test_ai_connection read as a chat-completions configuration. */
export interface AiConfig {
  baseUrl: string;
  apiKey: string;
  model: string;
  systemPrompt: string | null;
}

export interface AiConnectionTestResult {
  success: boolean;
  message?: string | null;
  translatedText?: string | null;
}

interface AiSettings {
  baseUrl: string;
  apiKey?: string;
  model: string;
  customSystemPrompt?: string;
}

/** The configuration sent for the AI provider; null when it is not complete enough to try. */
export function aiConfigFrom(provider: string | null, ai: AiSettings | null | undefined): AiConfig | null {
  if (provider !== "ai" || !ai || ai.baseUrl === "" || ai.model === "") return null;
  return {
    baseUrl: ai.baseUrl,
    apiKey: ai.apiKey ?? "",
    model: ai.model,
    systemPrompt: ai.customSystemPrompt ? ai.customSystemPrompt : null,
  };
}

const ERROR_KEYS: Readonly<Record<string, string>> = {
  TIMEOUT: "TIMEOUT",
  NO_PROVIDER: "NO_PROVIDER",
  AUTH_ERROR: "INVALID_API_KEY",
  QUOTA_EXCEEDED: "QUOTA_EXCEEDED",
  MODEL_NOT_FOUND: "MODEL_NOT_FOUND",
  CONNECTION_FAILED: "CONNECTION_FAILED",
  PARSE_ERROR: "INVALID_RESPONSE",
  SERVER_ERROR: "SERVER_ERROR",
  EMPTY_RESULT: "EMPTY_RESULT",
  RATE_LIMIT: "RATE_LIMIT",
  NETWORK_ERROR: "NETWORK_ERROR",
  EMPTY_TEXT: "EMPTY_INPUT",
};

export function classifyError(result: Pick<TranslationResult, "error" | "errorType">): string {
  const type = result.errorType;
  if (type && Object.hasOwn(ERROR_KEYS, type)) return i18n.t(`messages:translate.errors.${ERROR_KEYS[type]}`);
  if (result.error) return result.error;
  return i18n.t("messages:translate.errors.UNKNOWN");
}

async function translate(text: string, targetLang: string): Promise<TranslationResult> {
  if (text.trim() === "") return { success: false, error: "Empty text", errorType: "EMPTY_TEXT" };
  const { translationProvider, aiProvider } = useSettingsStore.getState();
  return invoke<TranslationResult>("translate_text", {
    text,
    targetLang,
    provider: translationProvider ? translationProvider : null,
    aiConfig: aiConfigFrom(translationProvider, aiProvider),
  });
}

export const translationService = {
  translate,
  detectLanguage: (text: string) => invoke<string | null>("detect_language", { text }),
  testConnection: (config: AiConfig) => invoke<AiConnectionTestResult>("test_ai_connection", { config }),
  classifyError,
};

export type TranslationClient = typeof translationService;

/** Puts text on the clipboard through the clipboard plugin. */
export async function writeClipboardText(text: string, options: { label?: string } = {}): Promise<void> {
  await invokePlugin("clipboard-manager", "write_text", {
    ...(options.label !== undefined ? { label: options.label } : {}),
    text,
  });
}

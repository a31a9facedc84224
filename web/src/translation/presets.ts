// Chat-completions services the AI settings can start from. Hosted ones need
// a key; the local servers usually run without one.
export interface AiProviderPresetEntry {
  label: string;
  baseUrl: string;
  defaultModel: string;
  requiresKey: boolean;
}

export const AI_PROVIDER_PRESETS = {
  openai: { label: "OpenAI", baseUrl: "https://api.openai.com/v1", defaultModel: "gpt-4o-mini", requiresKey: true },
  groq: {
    label: "Groq",
    baseUrl: "https://api.groq.com/openai/v1",
    defaultModel: "llama-3.3-70b-versatile",
    requiresKey: true,
  },
  together: {
    label: "Together AI",
    baseUrl: "https://api.together.xyz/v1",
    defaultModel: "meta-llama/Llama-3.3-70B-Instruct-Turbo",
    requiresKey: true,
  },
  openrouter: {
    label: "OpenRouter",
    baseUrl: "https://openrouter.ai/api/v1",
    defaultModel: "google/gemini-2.0-flash-001",
    requiresKey: true,
  },
  deepseek: { label: "DeepSeek", baseUrl: "https://api.deepseek.com/v1", defaultModel: "deepseek-chat", requiresKey: true },
  ollama: { label: "Ollama (Local)", baseUrl: "http://localhost:11434/v1", defaultModel: "qwen2.5:7b", requiresKey: false },
  lmstudio: { label: "LM Studio (Local)", baseUrl: "http://localhost:1234/v1", defaultModel: "default", requiresKey: false },
  custom: { label: "Custom", baseUrl: "", defaultModel: "", requiresKey: false },
} as const satisfies Record<string, AiProviderPresetEntry>;

export type AiPresetKey = keyof typeof AI_PROVIDER_PRESETS;

/** The preset's own key, "custom" for a key the table does not hold. */
export function presetKey(key: string): AiPresetKey {
  return Object.hasOwn(AI_PROVIDER_PRESETS, key) ? (key as AiPresetKey) : "custom";
}

export function presetOf(key: string): AiProviderPresetEntry {
  return AI_PROVIDER_PRESETS[presetKey(key)];
}

// What the translation settings need of the translation module: its AI
// provider presets and its target languages. The presets arrive with that
// module; until then only the stored preset is offered.

export interface AiProviderPreset {
  id: string;
  label: string;
  baseUrl: string;
  defaultModel: string;
  requiresKey: boolean;
}

let presets: readonly AiProviderPreset[] = [];

export function aiProviderPresets(): readonly AiProviderPreset[] {
  return presets;
}

export function setAiProviderPresets(next: readonly AiProviderPreset[]): void {
  presets = next;
}

export { TARGET_LANGUAGES as TRANSLATION_TARGET_LANGUAGES } from "../../translation/languages";

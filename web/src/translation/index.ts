// Translation for the pages: the client, the clipboard-text helper, the
// target languages and the AI presets. `installTranslation` connects the
// client to the main page's capture flow and the presets to the settings.
import { setTranslationService } from "../main/neighbours/translation";
import { setAiProviderPresets } from "../settings/neighbours/translation";
import { AI_PROVIDER_PRESETS } from "./presets";
import { translationService } from "./translationService";

export { TARGET_LANGUAGES, type TargetLanguage } from "./languages";
export { TranslationModal } from "./TranslationModal";
export { AI_PROVIDER_PRESETS, presetKey, presetOf, type AiPresetKey, type AiProviderPresetEntry } from "./presets";
export {
  aiConfigFrom,
  classifyError,
  translationService,
  writeClipboardText,
  type AiConfig,
  type AiConnectionTestResult,
  type TranslationClient,
  type TranslationResult,
} from "./translationService";

export function installTranslation(): void {
  setTranslationService({
    translate: (text, target) => translationService.translate(text, target),
    classifyError: (reply) => translationService.classifyError(reply),
  });
  setAiProviderPresets(Object.entries(AI_PROVIDER_PRESETS).map(([id, p]) => ({ id, ...p })));
}


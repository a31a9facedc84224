// Translation as the capture flow uses it; the translation client connects here.
import { invoke } from "../../native";

export interface TranslationReply {
  success: boolean;
  translatedText?: string;
  sourceLang?: string;
  provider?: string;
  error?: string;
  errorType?: string;
}

export interface TranslationService {
  translate(text: string, targetLang: string): Promise<TranslationReply>;
  classifyError(reply: TranslationReply): string;
}

let service: TranslationService = {
  translate: async () => ({ success: false, error: "Translation is not available", errorType: "UNAVAILABLE" }),
  classifyError: (reply) => reply.error ?? "Translation failed",
};

export const translationService: TranslationService = {
  translate: (text, targetLang) => service.translate(text, targetLang),
  classifyError: (reply) => service.classifyError(reply),
};

export function setTranslationService(next: TranslationService): void {
  service = next;
}

export interface PopupRegion {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function showTranslationPopup(region: PopupRegion): Promise<unknown> {
  return invoke("show_translation_popup", {
    regionX: region.x,
    regionY: region.y,
    regionWidth: region.width,
    regionHeight: region.height,
    loading: true,
  });
}

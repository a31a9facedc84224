// Translation as the capture flow uses it; the translation client connects here.
import { invoke } from "../../native";

export interface TranslationReply {
  success: boolean;
  translatedText?: string | null;
  sourceLang?: string | null;
  provider?: string | null;
  error?: string | null;
  errorType?: string | null;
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

/**
 * Opens the popup beside a region given in physical pixels of the overlay's
 * monitor (its top-left corner is 0,0); the core places it by desktop
 * coordinates, so the monitor's origin is added first.
 */
export async function showTranslationPopup(region: PopupRegion, monitorId?: number): Promise<unknown> {
  let { x, y } = region;
  const present = x !== 0 || y !== 0 || region.width !== 0 || region.height !== 0;
  if (present && monitorId !== undefined) {
    try {
      const monitors = await invoke<{ id: number; x: number; y: number }[]>("get_monitors");
      const monitor = monitors.find((m) => m.id === monitorId);
      if (monitor) {
        x += monitor.x;
        y += monitor.y;
      }
    } catch {
      // Placed as if the monitor were at the origin: still on screen.
    }
  }
  return invoke("show_translation_popup", {
    regionX: Math.round(x),
    regionY: Math.round(y),
    regionWidth: Math.max(0, Math.round(region.width)),
    regionHeight: Math.max(0, Math.round(region.height)),
    loading: true,
  });
}

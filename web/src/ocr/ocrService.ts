// The page's one entry for text recognition. Only on macOS would the core's
// native engine be asked first; our web view announces Windows, so every scan
// runs in the page.
import { invoke } from "../native";
import { getPlatform } from "../ui/platform";
import { imageUrlToBase64 } from "./imageUrlToBase64";
import { recognizeInPage } from "./ocrEngine";
import type { OcrScanResult } from "./types";

let nativeAvailable: boolean | null = null;

async function nativeIsAvailable(): Promise<boolean> {
  if (nativeAvailable === null) {
    try {
      const info = await invoke<{ available?: boolean }>("ocr_get_info");
      nativeAvailable = info?.available === true;
    } catch (e) {
      console.error("[OCR] Error checking native availability:", e);
      nativeAvailable = false;
    }
  }
  return nativeAvailable;
}

async function scan(image: string): Promise<OcrScanResult> {
  if ((await getPlatform()) === "macos" && (await nativeIsAvailable())) {
    try {
      const imageBase64 = await imageUrlToBase64(image);
      const reply = await invoke<Omit<OcrScanResult, "engine">>("ocr_scan_image", { imageBase64 });
      return { ...reply, engine: "native" };
    } catch (e) {
      console.error("[OCR] Native Vision scan failed:", e);
    }
  }
  return recognizeInPage(image);
}

export const ocrService = { scan };

/** Forgets the cached native answer (tests only). */
export function resetOcrServiceForTests(): void {
  nativeAvailable = null;
}

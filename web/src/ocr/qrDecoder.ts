// QR decoding with qr-scanner's own decoder in its web worker. The worker is
// served from our origin (the build writes it out) and started on first use;
// the web view's built-in barcode detector is never used.
import QrScanner from "qr-scanner";
import { loadPicture } from "../editor/background/imageFiles";
import type { QrScanResult } from "./types";

export const QR_WORKER_URL = "/qr/qr-scanner-worker.js";

(QrScanner as unknown as { _disableBarcodeDetector: boolean })._disableBarcodeDetector = true;

let engine: Worker | null = null;

function qrEngine(): Worker {
  if (!engine) {
    engine = new Worker(QR_WORKER_URL);
    // What the library sets on workers of its own: dark-on-light and light-on-dark codes.
    engine.postMessage({ id: -1, type: "inversionMode", data: "both" });
  }
  return engine;
}

export async function decodeQrFromImage(image: string): Promise<QrScanResult> {
  try {
    const img = await loadPicture(image);
    const result = await QrScanner.scanImage(img, { returnDetailedScanResult: true, qrEngine: qrEngine() });
    return { success: true, data: result.data };
  } catch (e) {
    if (e === QrScanner.NO_QR_CODE_FOUND) return { success: false };
    console.error("[QR Scanner] Scan failed:", e);
    return { success: false, error: e instanceof Error ? e.message : String(e) };
  }
}

/** Forgets the worker (tests only). */
export function resetQrDecoderForTests(): void {
  engine?.terminate();
  engine = null;
}

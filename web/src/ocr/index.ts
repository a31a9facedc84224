export { installOcr } from "./install";
export { ocrService } from "./ocrService";
export { decodeQrFromImage } from "./qrDecoder";
export { useTextSelectionStore } from "./textSelectionStore";
export { OcrResultModal } from "./OcrResultModal";
export { QrResultModal } from "./QrResultModal";
export type { OcrScanResult, OcrWord, QrScanResult } from "./types";

// What a scan answers. A scan never rejects: a failure is { success: false }.

export interface OcrBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface OcrWord {
  /** "word-0", "word-1", … in document order, counted anew for each scan. */
  id: string;
  text: string;
  confidence: number;
  bbox: OcrBox;
}

export type OcrEngine = "fallback" | "native";

export interface OcrScanResult {
  success: boolean;
  text?: string;
  words?: OcrWord[];
  confidence?: number;
  error?: string;
  engine: OcrEngine;
}

export type QrScanResult = { success: true; data: string } | { success: false; error?: string };

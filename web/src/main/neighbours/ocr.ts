// Text recognition as the capture flow uses it; the recognition engine
// connects here.
export interface OcrResult {
  text?: string;
  error?: string;
}

export interface OcrService {
  scan(imageDataUrl: string): Promise<OcrResult>;
}

let service: OcrService = {
  scan: async () => ({ error: "Text recognition is not available" }),
};

export const ocrService: OcrService = {
  scan: (imageDataUrl) => service.scan(imageDataUrl),
};

export function setOcrService(next: OcrService): void {
  service = next;
}

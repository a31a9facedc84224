// The in-page recogniser: one Tesseract worker for the whole page, started on
// the first scan and stopped after a minute without work, so its megabytes of
// WebAssembly and language data are held only while text recognition is used.
import { createWorker, type Block, type Worker } from "tesseract.js";
import { preprocessForOcr } from "./preprocess";
import type { OcrScanResult, OcrWord } from "./types";

export const OCR_IDLE_MS = 60_000;
export const OCR_TIMEOUT_MS = 60_000;
export const OCR_TIMEOUT_TEXT = "OCR timed out. Try with a smaller or clearer image.";
const LSTM_ONLY = 1;

let worker: Worker | null = null;
let creating: Promise<Worker> | null = null;
let idleTimer: ReturnType<typeof setTimeout> | null = null;

function cancelIdleStop(): void {
  if (idleTimer !== null) clearTimeout(idleTimer);
  idleTimer = null;
}

/** The page's worker; a scan during creation waits for the same one. */
export function getOcrWorker(): Promise<Worker> {
  cancelIdleStop();
  if (worker) return Promise.resolve(worker);
  if (creating) return creating;
  const pending: Promise<Worker> = createWorker("eng", LSTM_ONLY, {
    workerBlobURL: false,
    workerPath: "/tess/worker.min.js",
    corePath: "/tess/",
    langPath: "/tess/lang/",
    gzip: true,
    logger: (m) => {
      if (m.status === "recognizing text") console.debug(`OCR progress: ${Math.round(m.progress * 100)}%`);
    },
  }).then(
    (w) => {
      if (creating === pending) creating = null;
      worker = w;
      return w;
    },
    (e: unknown) => {
      // Forgotten, so that the next scan tries again instead of failing until a reload.
      if (creating === pending) creating = null;
      throw e;
    },
  );
  creating = pending;
  return pending;
}

export function scheduleOcrWorkerIdleStop(): void {
  cancelIdleStop();
  idleTimer = setTimeout(() => {
    idleTimer = null;
    const w = worker;
    worker = null;
    if (!w) return;
    void w.terminate().catch(() => undefined);
    console.debug("OCR worker terminated due to idle timeout");
  }, OCR_IDLE_MS);
}

/** Fails after the time-out; the recognition itself goes on in the worker. */
function withTimeout<T>(job: Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(OCR_TIMEOUT_TEXT)), OCR_TIMEOUT_MS);
  });
  job.catch(() => undefined);
  return Promise.race([job, timeout]).finally(() => clearTimeout(timer));
}

export function collectWords(blocks: Block[] | null | undefined): OcrWord[] {
  const words: OcrWord[] = [];
  for (const block of blocks ?? [])
    for (const paragraph of block.paragraphs ?? [])
      for (const line of paragraph.lines ?? [])
        for (const word of line.words ?? []) {
          const { x0, y0, x1, y1 } = word.bbox;
          words.push({
            id: `word-${words.length}`,
            text: word.text,
            confidence: word.confidence,
            bbox: { x: x0, y: y0, width: x1 - x0, height: y1 - y0 },
          });
        }
  return words;
}

function failureText(cause: unknown): string {
  if (cause instanceof Error && cause.message) return cause.message;
  if (typeof cause === "string" && cause) return cause;
  return "OCR scan failed";
}

export async function recognizeInPage(image: string): Promise<OcrScanResult> {
  try {
    const w = await getOcrWorker();
    let input = image;
    try {
      input = await preprocessForOcr(image);
    } catch (e) {
      console.warn("Image preprocessing failed, using original image:", e);
    }
    const { data } = await withTimeout(w.recognize(input, {}, { blocks: true }));
    scheduleOcrWorkerIdleStop();
    const text = (data.text ?? "").trim();
    if (!text) return { success: true, text: "", confidence: 0, engine: "fallback" };
    return { success: true, text, words: collectWords(data.blocks), confidence: data.confidence, engine: "fallback" };
  } catch (e) {
    console.error("OCR scan failed:", e);
    return { success: false, error: failureText(e), engine: "fallback" };
  }
}

/** Drops the worker and timers (tests only). */
export function resetOcrEngineForTests(): void {
  cancelIdleStop();
  worker = null;
  creating = null;
}

// The clipboard PNG deflated by several workers at once, one horizontal strip
// each. A 4K crop took the single-threaded encoder 300-380 ms, four workers
// about 200; the pixels are read strip by strip while the workers already
// deflate the first ones. Used where the machine has cores to spare and every
// worker answered at start; otherwise callers use the single-threaded encoder.
import { timed, timedAsync } from "../../lib/timing";
import { assemblePng, type EncodedStrip } from "./pngStrips";

// One core stays with the page and one with the core process.
const MAX_WORKERS = 4;
// Below this many rows a strip is not worth a message.
const MIN_STRIP_ROWS = 64;
// The split pays only for large pictures: a 1600 x 900 crop took the
// single-threaded encoder about 63 ms and four workers 74-106 ms.
const MIN_PIXELS = 3_000_000;

type Reply = { id: number; strip: EncodedStrip | null };

let pool: Worker[] = [];
let starting: Promise<boolean> | null = null;
let nextId = 0;
const waiting = new Map<number, (strip: EncodedStrip | null) => void>();

function workerCount(): number {
  const cores = typeof navigator !== "undefined" ? navigator.hardwareConcurrency || 1 : 1;
  return Math.min(MAX_WORKERS, cores - 2);
}

/** Starts the workers once; resolves whether the encoder can be used. */
export function prepareParallelPng(): Promise<boolean> {
  starting ??= (async () => {
    const count = workerCount();
    if (count < 2 || typeof Worker === "undefined") return false;
    const workers: Worker[] = [];
    try {
      for (let i = 0; i < count; i++) workers.push(new Worker(new URL("./pngStrip.worker.ts", import.meta.url), { type: "module" }));
      await Promise.all(workers.map(started));
      for (const w of workers) {
        w.onmessage = (e: MessageEvent<Reply>) => answer(e.data.id, e.data.strip);
        w.onerror = retire;
      }
      pool = workers;
      return true;
    } catch {
      for (const w of workers) w.terminate();
      return false;
    }
  })();
  return starting;
}

function started(worker: Worker): Promise<void> {
  return new Promise((resolve, reject) => {
    worker.onmessage = (e) => (e.data === "ready" ? resolve() : reject(new Error("unexpected worker message")));
    worker.onerror = () => reject(new Error("worker failed to start"));
    worker.postMessage("ping");
  });
}

function answer(id: number, strip: EncodedStrip | null) {
  const done = waiting.get(id);
  waiting.delete(id);
  done?.(strip);
}

// A worker or strip that fails takes the pool with it: a retry goes to the single-threaded encoder.
function retire() {
  for (const w of pool) w.terminate();
  pool = [];
  for (const id of [...waiting.keys()]) answer(id, null);
}

function deflate(worker: Worker, rows: Uint8Array, width: number, withRowAbove: boolean, last: boolean): Promise<EncodedStrip> {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, (strip) => {
      if (strip) return resolve(strip);
      retire();
      reject(new Error("PNG strip encoding failed"));
    });
    worker.postMessage({ id, rows, width, withRowAbove, last }, [rows.buffer]);
  });
}

/**
 * The canvas's pixels as a PNG, deflated in strips; null when the workers
 * are not there or the picture is too small to gain from the split. The pixels are read
 * before this returns, so the canvas may be released at once.
 */
export function encodeCanvasParallelPng(canvas: HTMLCanvasElement, { minPixels = MIN_PIXELS } = {}): Promise<Uint8Array> | null {
  const { width, height } = canvas;
  const strips = Math.min(pool.length, Math.floor(height / MIN_STRIP_ROWS));
  if (strips < 2 || width < 1 || width * height < minPixels) return null;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) return null;
  const workers = pool;
  const pending = timed("export:pixels", () =>
    Array.from({ length: strips }, (_, i) => {
      const top = Math.floor((i * height) / strips);
      const bottom = Math.floor(((i + 1) * height) / strips);
      const from = i > 0 ? top - 1 : top;
      const pixels = context.getImageData(0, from, width, bottom - from).data;
      return deflate(workers[i], new Uint8Array(pixels.buffer, pixels.byteOffset, pixels.byteLength), width, i > 0, i === strips - 1);
    }),
  );
  return timedAsync("export:deflate", () => Promise.all(pending)).then((done) => assemblePng(width, height, done));
}

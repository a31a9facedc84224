// Copies the text-recognition engine and the QR decoder's worker into the
// build, so both run from the app's own origin and nothing is fetched from the
// network at run time:
//   tess/worker.min.js, tess/tesseract-core{,-simd,-relaxedsimd}-lstm.wasm.js
//   tess/lang/eng.traineddata.gz, qr/qr-scanner-worker.js
// The core loaders carry their WebAssembly inline and fetch nothing else. The
// QR library builds its worker from a Blob URL, which the pages' policy does
// not admit as a worker source, so its source is written out as a file.
import { readFile } from "node:fs/promises";
import { resolveObjectURL } from "node:buffer";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import type { Plugin } from "vite";

const require = createRequire(import.meta.url);
const packageDir = (name: string) => dirname(require.resolve(`${name}/package.json`));

export const TESS_CORES = ["tesseract-core-lstm.wasm.js", "tesseract-core-simd-lstm.wasm.js", "tesseract-core-relaxedsimd-lstm.wasm.js"];
export const QR_WORKER_FILE = "qr/qr-scanner-worker.js";

function engineFiles(): Array<[source: string, target: string]> {
  const core = packageDir("tesseract.js-core");
  return [
    [join(packageDir("tesseract.js"), "dist", "worker.min.js"), "tess/worker.min.js"],
    ...TESS_CORES.map((name): [string, string] => [join(core, name), `tess/${name}`]),
    [join(packageDir("@tesseract.js-data/eng"), "4.0.0_best_int", "eng.traineddata.gz"), "tess/lang/eng.traineddata.gz"],
  ];
}

/** The worker script that qr-scanner would otherwise put behind a Blob URL. */
export async function qrWorkerSource(): Promise<string> {
  const file = join(packageDir("qr-scanner"), "qr-scanner-worker.min.js");
  const { createWorker } = (await import(pathToFileURL(file).href)) as { createWorker: () => unknown };
  const g = globalThis as { Worker?: unknown };
  const saved = g.Worker;
  let url = "";
  g.Worker = class {
    constructor(u: string) {
      url = u;
    }
  };
  try {
    createWorker();
  } finally {
    g.Worker = saved;
  }
  const blob = resolveObjectURL(url);
  URL.revokeObjectURL(url);
  if (!blob) throw new Error("qr-scanner did not build its worker from a Blob");
  return blob.text();
}

export function ocrEngineFiles(): Plugin {
  return {
    name: "quorvane-ocr-engine-files",
    apply: "build",
    async generateBundle() {
      for (const [source, fileName] of engineFiles()) {
        this.emitFile({ type: "asset", fileName, source: await readFile(source) });
      }
      this.emitFile({ type: "asset", fileName: QR_WORKER_FILE, source: await qrWorkerSource() });
    },
  };
}

// One batch run: each queued picture decoded, drawn with the run's look and
// written beside the others, strictly one after another so the dialog stays
// responsive and a cancel takes effect before the next picture.
import { toast } from "../../ui";
import { saveBackend } from "../export/save";
import { detectContentInsets, insetsToApply } from "../layout/contentInsets";
import { logError } from "../log";
import { batchOutputPath, runStamp } from "./batchNames";
import { loadBatchAssets, snapshotBatchSettings, type BatchAssets, type BatchRenderSettings } from "./batchSettings";
import { useBatchExportStore } from "./batchStore";
import { renderBatchImage } from "./renderBatchImage";
import { timedAsync } from "../../lib/timing";

type Bitmap = ImageBitmap;

export interface BatchRunDeps {
  decode: (file: File) => Promise<Bitmap>;
  render: (bitmap: Bitmap, settings: BatchRenderSettings, assets: BatchAssets) => Promise<Blob>;
  measureInsets: (bitmap: Bitmap) => Promise<BatchRenderSettings["paddingInsets"]>;
  now: () => Date;
}

export const UNDECODABLE = "This image could not be decoded: its format is not supported here, or the file is damaged.";

async function decodeFile(file: File): Promise<Bitmap> {
  try {
    return await createImageBitmap(file);
  } catch {
    throw new Error(UNDECODABLE);
  }
}

const realDeps: BatchRunDeps = {
  decode: decodeFile,
  render: renderBatchImage,
  measureInsets: async (bitmap) => insetsToApply(await detectContentInsets(bitmap)),
  now: () => new Date(),
};

const plural = (n: number) => (n > 1 ? "s" : "");
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function showSummary(cancelled: boolean) {
  const { completedCount: done, errorCount: errors, items } = useBatchExportStore.getState();
  const total = items.length;
  if (cancelled) toast.info("Batch Export", `Cancelled (${done}/${total} complete)`);
  else if (errors > 0) toast.info("Batch Export", `Finished with ${errors} error${plural(errors)} (${done}/${total} complete)`);
  else toast.success("Batch Export", `Exported ${done} image${plural(done)}`);
}

export async function startBatchExport(overrides: Partial<BatchRunDeps> = {}): Promise<void> {
  const deps = { ...realDeps, ...overrides };
  const store = useBatchExportStore;
  const first = store.getState();
  if (first.isExporting || first.items.length === 0 || !first.outputDir) return;
  const settings = snapshotBatchSettings();
  store.getState().startRun();
  let cancelled = false;
  try {
    const assets = await loadBatchAssets(settings);
    const stamp = runStamp(deps.now());
    const ids = store.getState().items.map((i) => i.id);
    for (let index = 0; index < ids.length; index++) {
      if (store.getState().cancelRequested) {
        cancelled = true;
        for (const id of ids.slice(index)) {
          const item = store.getState().items.find((i) => i.id === id);
          if (item && item.status !== "complete" && item.status !== "error") store.getState().updateItemStatus(id, { status: "cancelled" });
        }
        break;
      }
      const item = store.getState().items.find((i) => i.id === ids[index]);
      if (!item) continue;
      const update = (changes: Parameters<ReturnType<typeof store.getState>["updateItemStatus"]>[1]) => store.getState().updateItemStatus(item.id, changes);
      let bitmap: Bitmap | null = null;
      try {
        update({ status: "processing", progress: 10 });
        bitmap = await timedAsync("batch:decode", () => deps.decode(item.file));
        update({ progress: 35 });
        // Each picture has its own empty margins; balancing by the editor's picture would misplace the others.
        const paddingInsets = settings.autoBalance ? await deps.measureInsets(bitmap) : null;
        const picture = bitmap;
        const blob = await timedAsync("batch:render", () => deps.render(picture, { ...settings, paddingInsets }, assets));
        update({ progress: 75 });
        const bytes = new Uint8Array(await blob.arrayBuffer());
        const folder = store.getState().outputDir;
        if (!folder) throw new Error("Output directory is not selected.");
        const path = batchOutputPath(folder, item.fileName, stamp, settings.format);
        await timedAsync("batch:save", () => saveBackend().saveFile(path, bytes, true));
        update({ status: "complete", progress: 100 });
        store.getState().countResult(true);
      } catch (error) {
        logError("useBatchExport:startBatchExport", error);
        const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
        update({ status: "error", progress: 100, error: message || "Unknown export error" });
        store.getState().countResult(false);
      } finally {
        bitmap?.close?.();
      }
      await nextTask();
    }
  } finally {
    store.getState().finishRun();
  }
  showSummary(cancelled);
}

export function cancelBatchExport(): void {
  if (useBatchExportStore.getState().isExporting) useBatchExportStore.getState().requestCancel();
}

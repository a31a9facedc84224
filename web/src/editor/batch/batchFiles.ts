// Choosing what a batch reads and where it writes: the core's choosers,
// and the chosen files read back through the asset protocol.
import { convertFileSrc, invokePlugin } from "../../native";
import { toast } from "../../ui";
import { fileNameFromPath, stripVerbatimPrefix } from "../export/save";
import { logError } from "../log";
import { useBatchExportStore } from "./batchStore";

export const BATCH_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "bmp", "gif", "tiff", "tif"] as const;

const TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  bmp: "image/bmp",
  gif: "image/gif",
  tif: "image/tiff",
  tiff: "image/tiff",
};

export function typeByExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot >= 0 && TYPES[name.slice(dot + 1).toLowerCase()]) || "application/octet-stream";
}

/** Drops bring all sorts of files; only pictures join the queue. */
export function isDroppableImage(file: Pick<File, "name" | "type">): boolean {
  return file.type.startsWith("image/") || /\.(png|jpe?g|webp|bmp|gif|tiff?)$/i.test(file.name);
}

export async function pickOutputDirectory(): Promise<string | null> {
  const chosen = await invokePlugin<string | null>("dialog", "open", { directory: true, multiple: false, title: "Select output directory" });
  if (typeof chosen !== "string" || !chosen) return null;
  const dir = stripVerbatimPrefix(chosen);
  useBatchExportStore.getState().setOutputDir(dir);
  return dir;
}

async function fileFromPath(path: string): Promise<File | null> {
  try {
    const response = await fetch(convertFileSrc(path));
    if (!response.ok) throw new Error(`Failed to read file: ${path}`);
    const blob = await response.blob();
    const name = fileNameFromPath(path);
    return new File([blob], name, { type: blob.type || typeByExtension(name) });
  } catch (error) {
    logError("useBatchExport:pathToFileSafe", error instanceof Error && error.message.startsWith("Failed to read file") ? error : new Error(`Failed to read file: ${path}`));
    return null;
  }
}

export async function pickInputFiles(): Promise<number> {
  const chosen = await invokePlugin<string[] | string | null>("dialog", "open", {
    multiple: true,
    title: "Select images",
    filters: [{ name: "Images", extensions: [...BATCH_EXTENSIONS] }],
  });
  const paths = (Array.isArray(chosen) ? chosen : typeof chosen === "string" ? [chosen] : []).map(stripVerbatimPrefix);
  const files: File[] = [];
  for (const path of paths) {
    const file = await fileFromPath(path);
    if (file) files.push(file);
  }
  const added = useBatchExportStore.getState().addFiles(files);
  if (added < files.length) toast.info("Batch Export", "Queue limit reached (max 50 images)");
  return added;
}

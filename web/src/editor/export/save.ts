// Where exports are written: the save folder from the settings, the file name
// from the template, the save dialog, and the native write.
import { invoke, invokePlugin } from "../../native";
import { buildFilename, type FileFormat } from "./filenames";
import type { EncodedImage } from "./render";

export type SaveLocation = "pictures" | "desktop" | "custom";

export interface SaveBackend {
  getDesktopDir(): Promise<string>;
  getPicturesDir(): Promise<string>;
  /** noReplace: never overwrite; the core takes the first free numbered name. */
  saveFile(path: string, data: Uint8Array, noReplace?: boolean): Promise<string>;
  /** The same write for an image the page holds as Base64 (converted to WebP first when it asks). */
  saveImageData(path: string, image: EncodedImage, noReplace?: boolean): Promise<string>;
}

export const nativeSaveBackend: SaveBackend = {
  getDesktopDir: () => invoke<string>("get_desktop_dir"),
  getPicturesDir: () => invoke<string>("get_pictures_dir"),
  saveFile: (path, data, noReplace) => invoke<string>("save_file", { path, data, ...(noReplace ? { noReplace: true } : {}) }),
  saveImageData: (path, image, noReplace) =>
    invoke<string>("save_image_data", {
      path,
      imageData: image.base64,
      ...(image.webp ? { webp: true, quality: image.webp.quality ?? null } : {}),
      ...(noReplace ? { noReplace: true } : {}),
    }),
};

let backend: SaveBackend = nativeSaveBackend;
/** Tests replace the native calls. */
export function setSaveBackend(next: SaveBackend | null): void {
  backend = next ?? nativeSaveBackend;
}
export function saveBackend(): SaveBackend {
  return backend;
}

/** Writes bytes or an encoded image, whichever the export holds. */
export function saveExport(path: string, image: Uint8Array | EncodedImage, noReplace?: boolean): Promise<string> {
  return image instanceof Uint8Array ? backend.saveFile(path, image, noReplace) : backend.saveImageData(path, image, noReplace);
}

export function stripVerbatimPrefix(path: string): string {
  return path.startsWith("\\\\?\\") ? path.slice(4) : path;
}

export function fileNameFromPath(path: string): string {
  const parts = stripVerbatimPrefix(path).split(/[/\\]/);
  return parts[parts.length - 1] || "image";
}

const FILTERS: Record<string, { name: string; extensions: string[] }> = {
  png: { name: "PNG Image", extensions: ["png"] },
  gif: { name: "GIF Image", extensions: ["gif"] },
  webp: { name: "WebP Image", extensions: ["webp"] },
};

export async function showSaveDialog(defaultPath: string, format: FileFormat): Promise<string | null> {
  const filter = FILTERS[format] ?? { name: "JPEG Image", extensions: ["jpg", "jpeg"] };
  const chosen = await invokePlugin<string | null>("dialog", "save", { defaultPath, filters: [filter] });
  return typeof chosen === "string" && chosen ? chosen : null;
}

export interface SaveRequest {
  saveLocation: SaveLocation | string;
  customSavePath?: string | null;
  format: FileFormat;
  filenameTemplate?: string;
  counter?: number;
  width?: number;
  height?: number;
}

export async function resolveSavePath(request: SaveRequest): Promise<{ directory: string; filename: string; path: string }> {
  const custom = request.customSavePath?.trim() ?? "";
  const directory =
    request.saveLocation === "desktop"
      ? await backend.getDesktopDir()
      : request.saveLocation === "custom" && custom
        ? custom
        : await backend.getPicturesDir();
  const filename = buildFilename(request.format, request.filenameTemplate, {
    counter: request.counter,
    width: request.width,
    height: request.height,
  });
  const path = /[/\\]$/.test(directory) ? directory + filename : `${directory}/${filename}`;
  return { directory, filename, path };
}

export interface SaveToLocationRequest extends SaveRequest {
  bytes: Uint8Array | EncodedImage;
  onSuccess?: () => void;
}

export interface SavedFile {
  directory: string;
  filename: string;
  path: string;
  savedPath: string;
}

/**
 * Writes under a template name. Two saves in one second would share a name,
 * so these never replace a file: the reply names the file actually written.
 */
export async function saveImageToLocation(request: SaveToLocationRequest): Promise<SavedFile> {
  const resolved = await resolveSavePath(request);
  const savedPath = await saveExport(resolved.path, request.bytes, true);
  request.onSuccess?.();
  return { ...resolved, filename: fileNameFromPath(savedPath), savedPath };
}

import { sanitizeFilename, type FileFormat } from "../export/filenames";

const pad = (n: number) => String(n).padStart(2, "0");

/** One stamp per run, in local time: 20260226_103045. */
export function runStamp(now: Date = new Date()): string {
  return `${now.getFullYear()}${pad(now.getMonth() + 1)}${pad(now.getDate())}_${pad(now.getHours())}${pad(now.getMinutes())}${pad(now.getSeconds())}`;
}

/** GIF inputs are drawn on a canvas, which only writes still pictures. */
export const outputExtension = (format: FileFormat): Exclude<FileFormat, "gif"> => (format === "gif" ? "png" : format);

/**
 * Where one input's result goes. The name carries no number: the write
 * never replaces a file and takes the first free "_2", "_3" … itself, which
 * covers a second input of the same name as well as earlier runs' files.
 */
export function batchOutputPath(folder: string, inputName: string, stamp: string, format: FileFormat): string {
  const separator = folder.includes("\\") ? "\\" : "/";
  const dir = folder.replace(/[/\\]+$/, "");
  const dot = inputName.lastIndexOf(".");
  const stem = dot >= 0 ? inputName.slice(0, dot) : inputName;
  const base = sanitizeFilename(stem) || "image";
  return `${dir}${separator}${base}_beautified_${stamp}.${outputExtension(format)}`;
}

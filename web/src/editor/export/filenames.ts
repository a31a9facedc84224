// File names of exports: a template of {keys} expanded with the time, the
// counter and the size, then made safe for every file system we may write to.

export interface FilenameToken {
  key: string;
  label: string;
  example: string;
}

export const FILENAME_TOKENS: readonly FilenameToken[] = [
  { key: "name", label: "App name", example: "quorvane" },
  { key: "date", label: "Date", example: "20260226" },
  { key: "time", label: "Time", example: "103045" },
  { key: "datetime", label: "Date + Time", example: "20260226_103045" },
  { key: "timestamp", label: "Timestamp", example: "20260226_103045" },
  { key: "counter", label: "Counter", example: "0001" },
  { key: "width", label: "Width", example: "1920" },
  { key: "height", label: "Height", example: "1080" },
  { key: "random", label: "Random", example: "a3f7b2" },
];

export const DEFAULT_TEMPLATE = "{name}_{timestamp}";
const MAX_NAME = 200;

export interface FilenameValues {
  counter?: number;
  width?: number;
  height?: number;
}

export function expandFilenameTemplate(template: string, values: FilenameValues = {}, now: Date = new Date()): string {
  const stamp = now.toISOString().replace(/[-:]/g, "").replace("T", "_").slice(0, 15);
  const date = stamp.slice(0, 8);
  const time = stamp.slice(9, 15);
  const known: Record<string, string> = {
    name: "quorvane",
    date,
    time,
    datetime: `${date}_${time}`,
    timestamp: `${date}_${time}`,
    counter: String(values.counter ?? 0).padStart(4, "0"),
    width: String(values.width ?? 0),
    height: String(values.height ?? 0),
    random: Math.random().toString(16).slice(2, 8),
  };
  return template.replace(/\{(\w+)\}/g, (whole, key: string) => (key in known ? known[key] : whole));
}

export function sanitizeFilename(text: string): string {
  let out = text
    .replace(/[/\\:*?"<>|]/g, "")
    .replace(/\s+/g, "_")
    .replace(/^\.+/, "")
    .trim();
  if (/^(con|prn|aux|nul|com\d|lpt\d)$/i.test(out)) out = `_${out}`;
  return out.slice(0, MAX_NAME);
}

export type FileFormat = "png" | "jpeg" | "webp" | "gif";

export function buildFilename(format: FileFormat, template: string = DEFAULT_TEMPLATE, values: FilenameValues = {}, now?: Date): string {
  let name = sanitizeFilename(expandFilenameTemplate(template, values, now));
  if (!name) name = sanitizeFilename(expandFilenameTemplate(DEFAULT_TEMPLATE, values, now));
  return `${name}.${format}`;
}

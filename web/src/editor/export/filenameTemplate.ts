// File names built from the user's template: its keys, their expansion and
// the clean-up that makes the result a safe file name on every system.
import { DEFAULT_FILENAME_TEMPLATE, type ExportFormat } from "./exportStore";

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

export interface FilenameValues {
  counter?: number;
  width?: number;
  height?: number;
}

export function expandFilenameTemplate(template: string, values: FilenameValues = {}, now: Date = new Date()): string {
  const stamp = now.toISOString().replace(/[-:]/g, "").replace("T", "_").slice(0, 15);
  const date = stamp.slice(0, 8);
  const time = stamp.slice(9, 15);
  const table: Record<string, string> = {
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
  return template.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, key: string) => (Object.hasOwn(table, key) ? table[key] : whole));
}

const RESERVED = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])$/i;

export function sanitizeFilename(text: string): string {
  let out = text.replace(/[/\\:*?"<>|]/g, "").replace(/\s+/g, "_").replace(/^\.+/, "").trim();
  if (RESERVED.test(out)) out = `_${out}`;
  return out.slice(0, 200);
}

export function buildFilename(
  format: ExportFormat,
  template: string = DEFAULT_FILENAME_TEMPLATE,
  values: FilenameValues = {},
  now: Date = new Date(),
): string {
  const name = sanitizeFilename(expandFilenameTemplate(template, values, now)) ||
    sanitizeFilename(expandFilenameTemplate(DEFAULT_FILENAME_TEMPLATE, values, now));
  return `${name}.${format}`;
}

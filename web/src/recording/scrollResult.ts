// The stop's reply as the page receives it: a PNG data URL, or the path of a
// result file ("file_path:" + path, or a percent-encoded "file://" URL) that
// the page reads through the asset scope and then has the core delete.
import { base64ToBytes } from "../capture";
import { convertFileSrc, invoke } from "../native";
import { getImageSize } from "../main/capture/images";

const DATA_URL_PREFIX = "data:image/png;base64,";
const FILE_PATH_PREFIX = "file_path:";
const FILE_URL_PREFIX = "file://";

export function scrollResultPath(result: string): string | null {
  if (result.startsWith(FILE_PATH_PREFIX)) return result.slice(FILE_PATH_PREFIX.length);
  if (result.startsWith(FILE_URL_PREFIX)) return decodeURIComponent(result.slice(FILE_URL_PREFIX.length));
  return null;
}

export async function loadScrollResultBytes(result: string): Promise<Uint8Array> {
  if (result.startsWith(DATA_URL_PREFIX)) return base64ToBytes(result.slice(DATA_URL_PREFIX.length));
  const path = scrollResultPath(result);
  if (path === null) throw new Error("Unsupported scroll capture result format");
  const response = await fetch(convertFileSrc(path));
  if (!response.ok) throw new Error(`Failed to read captured file (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

export const readPngSize = getImageSize;

export function cleanupScrollCaptureResult(path: string): Promise<void> {
  return invoke<void>("cleanup_scroll_capture_result", { path });
}

// Loading a screen's data URL costs the core's process tens of milliseconds
// on its main thread (the web view appears to hand it every loaded address),
// the thread that also shows and focuses the overlays. The same bytes as a
// Blob load under a short address. Anything but Base64 data stays as it is.
// The decoded bytes come back too: a quick-markup editor starts from them.
import { base64ToBytes } from "../capture/commands";

type Base64Decoder = { fromBase64?: (text: string) => Uint8Array<ArrayBuffer> };

export interface PictureAddress {
  url: string;
  release: () => void;
  bytes?: Uint8Array;
}

export function pictureAddress(src: string): PictureAddress {
  const comma = src.indexOf(",");
  const header = src.startsWith("data:") && comma > 0 ? src.slice(5, comma) : "";
  if (!header.endsWith(";base64")) return { url: src, release: () => undefined };
  const text = src.slice(comma + 1);
  const fromBase64 = (Uint8Array as unknown as Base64Decoder).fromBase64;
  const bytes = (fromBase64 ? fromBase64.call(Uint8Array, text) : base64ToBytes(text)) as Uint8Array<ArrayBuffer>;
  const url = URL.createObjectURL(new Blob([bytes], { type: header.slice(0, -7) || "image/png" }));
  return { url, release: () => URL.revokeObjectURL(url), bytes };
}

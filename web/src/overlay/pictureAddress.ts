// The web view reports the address of every resource a page loads to the
// core's process, which copies and converts it on its main thread: for a
// screen's data URL that is megabytes of text per overlay, on the thread that
// also shows and focuses the overlays. The same bytes as a Blob load under a
// short address. Anything but Base64 data stays as it is.
type Base64Decoder = { fromBase64?: (text: string) => Uint8Array<ArrayBuffer> };

export function pictureAddress(src: string): { url: string; release: () => void } {
  const comma = src.indexOf(",");
  const header = src.startsWith("data:") && comma > 0 ? src.slice(5, comma) : "";
  if (!header.endsWith(";base64")) return { url: src, release: () => undefined };
  const text = src.slice(comma + 1);
  const fromBase64 = (Uint8Array as unknown as Base64Decoder).fromBase64;
  let bytes: Uint8Array<ArrayBuffer>;
  if (fromBase64) {
    bytes = fromBase64.call(Uint8Array, text);
  } else {
    const binary = atob(text);
    bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  }
  const url = URL.createObjectURL(new Blob([bytes], { type: header.slice(0, -7) || "image/png" }));
  return { url, release: () => URL.revokeObjectURL(url) };
}

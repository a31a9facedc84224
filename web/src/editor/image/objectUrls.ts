// Object URLs of screenshots are released a little after they are replaced,
// so a canvas still drawing the old picture can finish; each only once.

const RELEASE_DELAY_MS = 100;
const scheduled = new Set<string>();

export function releaseLater(url: string | null): void {
  if (!url || scheduled.has(url)) return;
  scheduled.add(url);
  setTimeout(() => {
    scheduled.delete(url);
    URL.revokeObjectURL(url);
  }, RELEASE_DELAY_MS);
}

export function pngObjectUrl(bytes: Uint8Array): string {
  return URL.createObjectURL(new Blob([bytes as BlobPart], { type: "image/png" }));
}

// The session view an overlay can foresee before its promotion is answered:
// the frozen image it shows (the very PNG the core holds for it), the crop it
// sent and its own label. An editor built from it is kept only if the answer
// turns out to be the same view.
import { sameRect } from "../model/crop";
import type { QuickMarkupSessionView } from "./documentOwner";

export function foreseenSessionView(
  sessionId: string,
  png: Uint8Array,
  image: { width: number; height: number },
  crop: { x: number; y: number; width: number; height: number } | null,
  windowLabel: string,
): QuickMarkupSessionView {
  return { sessionId, png, sourceBounds: { ...image }, crop: crop && { ...crop }, activeWindowLabel: windowLabel };
}

function sameBytes(a: QuickMarkupSessionView["png"], b: QuickMarkupSessionView["png"]): boolean {
  const x = a instanceof ArrayBuffer ? new Uint8Array(a) : a;
  const y = b instanceof ArrayBuffer ? new Uint8Array(b) : b;
  if (x.length !== y.length) return false;
  let i = 0;
  // A screen's PNG is megabytes: words at a time where both allow it.
  if (x instanceof Uint8Array && y instanceof Uint8Array && x.byteOffset % 4 === 0 && y.byteOffset % 4 === 0) {
    const words = x.length >> 2;
    const xw = new Int32Array(x.buffer, x.byteOffset, words);
    const yw = new Int32Array(y.buffer, y.byteOffset, words);
    for (let w = 0; w < words; w++) if (xw[w] !== yw[w]) return false;
    i = words << 2;
  }
  for (; i < x.length; i++) if (x[i] !== y[i]) return false;
  return true;
}

export function sameSessionView(a: QuickMarkupSessionView, b: QuickMarkupSessionView): boolean {
  return (
    a.sessionId === b.sessionId &&
    a.activeWindowLabel === b.activeWindowLabel &&
    a.sourceBounds?.width === b.sourceBounds?.width &&
    a.sourceBounds?.height === b.sourceBounds?.height &&
    sameRect(a.crop, b.crop) &&
    sameBytes(a.png, b.png)
  );
}

// Deflates one strip of a picture for the parallel PNG encoder.
import { encodeStrip, type StripInput } from "./pngStrips";

type Job = { id: number } & StripInput;

const scope = self as unknown as { onmessage: ((e: MessageEvent<Job | "ping">) => void) | null; postMessage(m: unknown, t?: Transferable[]): void };

// A fresh worker runs the deflate loop in its slower tiers: a small strip at
// start moves it to optimised code before the first picture.
function warmUp(): void {
  const rows = new Uint8Array(256 * 4 * 65);
  for (let i = 0; i < rows.length; i++) rows[i] = (i * 2654435761) >>> 27;
  for (let round = 0; round < 3; round++) encodeStrip({ rows, width: 256, withRowAbove: true, last: round === 2 });
}

scope.onmessage = (e) => {
  if (e.data === "ping") {
    warmUp();
    return scope.postMessage("ready");
  }
  const { id, ...input } = e.data;
  try {
    const strip = encodeStrip(input);
    scope.postMessage({ id, strip }, [strip.data.buffer]);
  } catch {
    scope.postMessage({ id, strip: null });
  }
};

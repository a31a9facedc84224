// A PNG encoder for images that go to the clipboard at once. For a 1600 x 900
// crop of a screen the web view's own encoder took about 240 ms; the Up
// filter with the run-length deflate of a WebAssembly encoder writes the same
// pixels in about 50 ms, in a file a little larger than the web view's (its
// fastest level took 75-105 ms and made a larger file still). At 3200 x 1800
// it took 172 ms, less than four workers deflating strips with zlib's own
// run-length strategy took (210 ms).
// The module is compiled and warmed ahead (`prepareFastPng`) so no copy waits
// for it; until it is ready, or where it cannot load, callers use the web
// view's encoder.
import { ColorType, Compression, FilterType, encode, initPng } from "@cf-wasm/png/others";
import wasmUrl from "@cf-wasm/png/png.wasm?url";
import { timed } from "../../lib/timing";

let loading: Promise<boolean> | null = null;
let ready = false;

/** Starts compiling the encoder once; resolves whether it can be used. */
export function prepareFastPng(): Promise<boolean> {
  loading ??= (async () => {
    try {
      const response = await fetch(wasmUrl);
      if (!response.ok) return false;
      await initPng(await response.arrayBuffer());
      warmUp();
      ready = true;
    } catch {
      ready = false;
    }
    return ready;
  })();
  return loading;
}

// The engine runs a fresh module's code in its slower tiers at first: a few
// small pictures encoded ahead move the deflate loop to its optimised code.
function warmUp(): void {
  const side = 256;
  const pixels = new Uint8Array(side * side * 4);
  for (let i = 0; i < pixels.length; i++) pixels[i] = (i * 2654435761) >>> 27;
  for (let round = 0; round < 4; round++) encodeRgba(pixels, side, side);
}

function encodeRgba(rgba: Uint8Array, width: number, height: number): Uint8Array {
  return encode(rgba, width, height, {
    color: ColorType.RGBA,
    depth: 8,
    compression: Compression.Rle,
    filter: FilterType.Up,
  });
}

/** The canvas's pixels as a PNG, or null while the encoder is not ready. */
export function encodeCanvasFastPng(canvas: HTMLCanvasElement): Uint8Array | null {
  if (!ready) return null;
  const { width, height } = canvas;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context || width < 1 || height < 1) return null;
  const pixels = timed("export:pixels", () => context.getImageData(0, 0, width, height).data);
  const rgba = new Uint8Array(pixels.buffer, pixels.byteOffset, pixels.byteLength);
  return timed("export:deflate", () => encodeRgba(rgba, width, height));
}

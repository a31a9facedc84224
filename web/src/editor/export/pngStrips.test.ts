// @vitest-environment node
import { crc32 as nodeCrc32, inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { adler32, adler32Combine, assemblePng, crc32, encodeStrip } from "./pngStrips";

function picture(width: number, height: number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  let seed = 7;
  for (let i = 0; i < rgba.length; i++) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    // Runs of equal bytes as well as noise, so the deflate finds matches.
    rgba[i] = i % 97 < 40 ? 200 : seed >>> 24;
  }
  return rgba;
}

/** The file's chunks, checked against the CRC-32 of their type and data. */
function chunks(png: Uint8Array) {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const out: Array<{ type: string; data: Uint8Array }> = [];
  for (let at = 8; at < png.length; ) {
    const length = view.getUint32(at);
    const body = png.subarray(at + 4, at + 8 + length);
    expect(view.getUint32(at + 8 + length)).toBe(nodeCrc32(body));
    out.push({ type: String.fromCharCode(...body.subarray(0, 4)), data: body.subarray(4) });
    at += 12 + length;
  }
  return out;
}

function unfilterUp(raw: Uint8Array, width: number, height: number): Uint8Array {
  const stride = width * 4;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    expect(raw[y * (stride + 1)]).toBe(2);
    for (let i = 0; i < stride; i++) out[y * stride + i] = raw[y * (stride + 1) + 1 + i] + (y > 0 ? out[(y - 1) * stride + i] : 0);
  }
  return out;
}

describe("a PNG written in strips", () => {
  it.each([
    ["one strip", 1],
    ["three uneven strips", 3],
    ["a strip per row", 7],
  ])("decodes to the same pixels from %s", (_, count) => {
    const width = 33;
    const height = 7;
    const rgba = picture(width, height);
    const stride = width * 4;
    const strips = Array.from({ length: count }, (_, i) => {
      const top = Math.floor((i * height) / count);
      const bottom = Math.floor(((i + 1) * height) / count);
      const from = i > 0 ? top - 1 : top;
      return encodeStrip({ rows: rgba.slice(from * stride, bottom * stride), width, withRowAbove: i > 0, last: i === count - 1 });
    });
    const png = assemblePng(width, height, strips);
    expect(Array.from(png.subarray(0, 8))).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const all = chunks(png);
    expect(all.map((c) => c.type)).toEqual(["IHDR", ...Array(count + 2).fill("IDAT"), "IEND"]);
    expect(Array.from(all[0].data)).toEqual([0, 0, 0, width, 0, 0, 0, height, 8, 6, 0, 0, 0]);
    const stream = Buffer.concat(all.filter((c) => c.type === "IDAT").map((c) => c.data));
    // The zlib reader checks the combined Adler-32 at the end.
    const raw = new Uint8Array(inflateSync(stream));
    expect(unfilterUp(raw, width, height)).toEqual(rgba);
  });

  it("combines checksums as one pass over the bytes would give them", () => {
    const bytes = picture(300, 40);
    expect(crc32(bytes)).toBe(nodeCrc32(bytes));
    expect(crc32(bytes.subarray(5000), crc32(bytes.subarray(0, 5000)))).toBe(nodeCrc32(bytes));
    for (const cut of [0, 1, 5552, 20000, bytes.length]) {
      expect(adler32Combine(adler32(bytes.subarray(0, cut)), adler32(bytes.subarray(cut)), bytes.length - cut)).toBe(adler32(bytes));
    }
  });
});

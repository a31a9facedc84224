import { afterEach, describe, expect, it } from "vitest";
import { pictureAddress } from "./pictureAddress";

// The test runner's document has no object addresses: these stand in for the
// web view's, keeping each Blob under its address.
const blobs = new Map<string, Blob>();
let next = 0;
URL.createObjectURL = (blob: Blob) => {
  const url = `blob:test/${next++}`;
  blobs.set(url, blob);
  return url;
};
URL.revokeObjectURL = (url: string) => void blobs.delete(url);

afterEach(() => blobs.clear());

const bytesOf = (blob: Blob) =>
  new Promise<Uint8Array>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(blob);
  });

const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 255, 128, 7]);
const base64 = btoa(String.fromCharCode(...png));

describe("the frozen picture's address", () => {
  it.each([
    ["data:image/png;base64," + base64, "image/png"],
    ["data:image/jpeg;base64," + base64, "image/jpeg"],
    ["data:;base64," + base64, "image/png"],
  ])("%s loads the same bytes from a Blob", async (src, type) => {
    const address = pictureAddress(src);
    const blob = blobs.get(address.url);
    expect(blob?.type).toBe(type);
    expect(await bytesOf(blob!)).toEqual(png);
    expect(address.bytes).toEqual(png);
    address.release();
    expect(blobs.has(address.url)).toBe(false);
  });

  it.each(["data:image/svg+xml,<svg/>", "app://localhost/picture.png", "", "data:image/png;base64"])(
    "%s stays as it is",
    (src) => {
      const address = pictureAddress(src);
      expect(address.url).toBe(src);
      expect(blobs.size).toBe(0);
    },
  );

  it("refuses text that is not Base64", () => {
    expect(() => pictureAddress("data:image/png;base64,@@@")).toThrow();
    expect(blobs.size).toBe(0);
  });
});

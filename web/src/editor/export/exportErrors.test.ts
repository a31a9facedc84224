import { describe, expect, it } from "vitest";
import { ExportError, bytesToBase64, dataUrlToBytes, saveFailureText } from "./exportErrors";

describe("data URLs", () => {
  it.each([
    ["", "INVALID_INPUT", "Invalid data URL: empty or not a string"],
    [42, "INVALID_INPUT", "Invalid data URL: empty or not a string"],
    ["data:image/png;base64", "INVALID_FORMAT", "Invalid data URL format: missing comma separator"],
    ["data:a,b,c", "INVALID_FORMAT", "Invalid data URL format: missing comma separator"],
    ["data:image/png;base64,", "EMPTY_CONTENT", "Invalid data URL: empty base64 content"],
    ["data:image/png;base64,@@@", "DECODE_ERROR", "Failed to decode base64: "],
  ])("%j fails with %s", (input, code, text) => {
    let caught: unknown;
    try {
      dataUrlToBytes(input);
    } catch (e) {
      caught = e;
    }
    expect(caught).toBeInstanceOf(ExportError);
    expect((caught as ExportError).code).toBe(code);
    expect((caught as ExportError).message.startsWith(text)).toBe(true);
  });

  it("decodes bytes and round-trips large buffers", () => {
    expect(Array.from(dataUrlToBytes("data:image/png;base64,AAH/"))).toEqual([0, 1, 255]);
    const big = new Uint8Array(100_000).map((_, i) => i % 251);
    expect(dataUrlToBytes(`data:x;base64,${bytesToBase64(big)}`)).toEqual(big);
  });
});

describe("save failure texts", () => {
  it.each([
    [new ExportError("No GIF data available", "INVALID_INPUT"), "No image to export"],
    [new ExportError("Failed to decode base64: x", "DECODE_ERROR"), "Failed to process image data"],
    [new ExportError("Invalid data URL: empty base64 content", "EMPTY_CONTENT"), "Invalid data URL: empty base64 content"],
    ["File size (120 MB) exceeds maximum allowed (50 MB)", "Image is too large to export. Try reducing resolution."],
    [new Error("Failed to save file: Permission denied"), "Failed to save file: Permission denied"],
    ["Invalid path: the path must be absolute", "Invalid path: the path must be absolute"],
    [undefined, "An unexpected error occurred"],
    [{ code: 5 }, "An unexpected error occurred"],
  ])("%j shows %s", (failure, text) => {
    expect(saveFailureText(failure)).toBe(text);
  });
});

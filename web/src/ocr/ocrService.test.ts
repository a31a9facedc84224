import { invoke } from "../native";
import { resetPlatformForTests } from "../ui/platform";
import { imageUrlToBase64 } from "./imageUrlToBase64";
import { recognizeInPage } from "./ocrEngine";
import { ocrService, resetOcrServiceForTests } from "./ocrService";

vi.mock("../native", () => ({ invoke: vi.fn() }));
vi.mock("./ocrEngine", () => ({ recognizeInPage: vi.fn(async () => ({ success: true, text: "page", confidence: 80, engine: "fallback" })) }));

const AGENTS = {
  ours: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15 (KHTML, like Gecko) Quorvane/1.26.2",
  mac: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15",
};

function onPlatform(agent: string) {
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(agent);
  resetPlatformForTests();
  resetOcrServiceForTests();
}

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

describe("ocrService.scan", () => {
  it("on our web view (it announces Windows) always recognises in the page and never asks the core", async () => {
    onPlatform(AGENTS.ours);
    expect(await ocrService.scan("data:image/png;base64,AAAA")).toMatchObject({ success: true, text: "page", engine: "fallback" });
    expect(invoke).not.toHaveBeenCalled();
  });

  it("on macOS asks the core once whether a native engine exists, and falls back when it does not", async () => {
    onPlatform(AGENTS.mac);
    vi.mocked(invoke).mockResolvedValue({ available: false, engine: "none", platform: "windows" });
    await ocrService.scan("data:image/png;base64,AAAA");
    await ocrService.scan("data:image/png;base64,BBBB");
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith("ocr_get_info");
    expect(recognizeInPage).toHaveBeenCalledWith("data:image/png;base64,BBBB");
  });

  it("on macOS with a native engine answers its reply, and falls back silently when it fails", async () => {
    onPlatform(AGENTS.mac);
    vi.mocked(invoke).mockImplementation(async (cmd) => {
      if (cmd === "ocr_get_info") return { available: true };
      return { success: true, text: "native", confidence: 99 };
    });
    expect(await ocrService.scan("data:image/png;base64,QUJD")).toEqual({ success: true, text: "native", confidence: 99, engine: "native" });
    expect(invoke).toHaveBeenLastCalledWith("ocr_scan_image", { imageBase64: "QUJD" });
    // A data URL without a comma cannot become Base64: the page engine takes over.
    expect(await ocrService.scan("data:broken")).toMatchObject({ engine: "fallback" });
    expect(console.error).toHaveBeenCalledWith("[OCR] Native Vision scan failed:", new Error("Invalid data URL format"));
  });
});

describe("imageUrlToBase64", () => {
  it.each([
    ["a data URL gives what follows its first comma", "data:image/png;base64,iVBOR,w0", "iVBOR,w0"],
    ["other text is taken as Base64 already", "iVBORw0KGgo=", "iVBORw0KGgo="],
  ])("%s", async (_, url, expected) => {
    expect(await imageUrlToBase64(url)).toBe(expected);
  });

  it("refuses a data URL without a comma", async () => {
    await expect(imageUrlToBase64("data:image/png;base64")).rejects.toThrow("Invalid data URL format");
  });

  it("reads a blob URL through a data URL", async () => {
    vi.spyOn(globalThis, "fetch").mockResolvedValue({ blob: async () => new Blob(["hello"], { type: "text/plain" }) } as Response);
    expect(await imageUrlToBase64("blob:app://localhost/1")).toBe("aGVsbG8=");
  });
});

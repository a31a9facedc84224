import QrScanner from "qr-scanner";
import { loadPicture } from "../editor/background/imageFiles";
import { decodeQrFromImage, QR_WORKER_URL, resetQrDecoderForTests } from "./qrDecoder";

vi.mock("qr-scanner", () => ({
  default: Object.assign(class {}, { scanImage: vi.fn(), NO_QR_CODE_FOUND: "No QR code found", _disableBarcodeDetector: false }),
}));
vi.mock("../editor/background/imageFiles", () => ({ loadPicture: vi.fn(async () => ({ tag: "img" })) }));

class FakeWorker {
  static made: FakeWorker[] = [];
  posted: unknown[] = [];
  constructor(readonly url: string) {
    FakeWorker.made.push(this);
  }
  postMessage(m: unknown) {
    this.posted.push(m);
  }
  terminate() {}
}

const scanImage = vi.mocked(QrScanner.scanImage);

beforeEach(() => {
  resetQrDecoderForTests();
  FakeWorker.made = [];
  vi.stubGlobal("Worker", FakeWorker);
  scanImage.mockReset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => vi.unstubAllGlobals());

describe("decodeQrFromImage", () => {
  it("decodes with the library's own decoder in our bundled worker, started once", async () => {
    scanImage.mockResolvedValue({ data: "https://example.org/a", cornerPoints: [] } as never);
    expect(await decodeQrFromImage("data:image/png;base64,AA")).toEqual({ success: true, data: "https://example.org/a" });
    expect(await decodeQrFromImage("data:image/png;base64,BB")).toEqual({ success: true, data: "https://example.org/a" });
    expect(loadPicture).toHaveBeenCalledWith("data:image/png;base64,AA");
    expect(FakeWorker.made.map((w) => w.url)).toEqual([QR_WORKER_URL]);
    expect(FakeWorker.made[0].posted).toEqual([{ id: -1, type: "inversionMode", data: "both" }]);
    expect(scanImage).toHaveBeenCalledWith({ tag: "img" }, { returnDetailedScanResult: true, qrEngine: FakeWorker.made[0] });
    expect((QrScanner as unknown as { _disableBarcodeDetector: boolean })._disableBarcodeDetector).toBe(true);
  });

  it("tells no code apart from a failure: no error and nothing logged", async () => {
    scanImage.mockRejectedValueOnce("No QR code found");
    expect(await decodeQrFromImage("data:x")).toEqual({ success: false });
    expect(console.error).not.toHaveBeenCalled();

    scanImage.mockRejectedValueOnce("Scanner error: timeout");
    expect(await decodeQrFromImage("data:x")).toEqual({ success: false, error: "Scanner error: timeout" });
    vi.mocked(loadPicture).mockRejectedValueOnce(new Error("Failed to load image"));
    expect(await decodeQrFromImage("data:x")).toEqual({ success: false, error: "Failed to load image" });
    expect(console.error).toHaveBeenCalledWith("[QR Scanner] Scan failed:", "Scanner error: timeout");
  });
});

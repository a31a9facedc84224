import { createWorker } from "tesseract.js";
import { OCR_TIMEOUT_TEXT, recognizeInPage, resetOcrEngineForTests } from "./ocrEngine";
import { preprocessForOcr } from "./preprocess";

vi.mock("tesseract.js", () => ({ createWorker: vi.fn() }));
vi.mock("./preprocess", () => ({ preprocessForOcr: vi.fn(async (url: string) => `binarised:${url}`) }));

const word = (text: string, x0: number, y0: number, x1: number, y1: number, confidence = 90) => ({ text, confidence, bbox: { x0, y0, x1, y1 } });
const page = (text: string, blocks: unknown[] | null = null, confidence = 88) => ({ data: { text, blocks, confidence } });
const TWO_BLOCKS = [
  { paragraphs: [{ lines: [{ words: [word("Hello", 10, 20, 60, 40), word("Quorvane", 70, 20, 160, 40)] }] }] },
  { paragraphs: [{ lines: [{ words: [word("again", 10, 60, 55, 80, 71)] }] }, { lines: [] }] },
];

function fakeWorker(recognize: () => Promise<unknown>) {
  return { recognize: vi.fn(recognize), terminate: vi.fn(async () => undefined) };
}

const created = vi.mocked(createWorker);

beforeEach(() => {
  resetOcrEngineForTests();
  created.mockReset();
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "debug").mockImplementation(() => undefined);
});
afterEach(() => vi.useRealTimers());

describe("recognition in the page", () => {
  it("starts one worker from the bundled files, lazily, shared by scans that overlap its creation", async () => {
    const w = fakeWorker(async () => page("Hi", TWO_BLOCKS));
    let ready!: (v: unknown) => void;
    created.mockReturnValue(new Promise((r) => (ready = r)) as never);
    const scans = [recognizeInPage("data:a"), recognizeInPage("data:b")];
    ready(w);
    await Promise.all(scans);
    expect(created).toHaveBeenCalledTimes(1);
    const [lang, oem, options] = created.mock.calls[0];
    expect([lang, oem]).toEqual(["eng", 1]);
    expect(options).toMatchObject({ workerBlobURL: false, workerPath: "/tess/worker.min.js", corePath: "/tess/", langPath: "/tess/lang/", gzip: true });
    expect(w.recognize).toHaveBeenCalledWith("binarised:data:a", {}, { blocks: true });

    options!.logger!({ status: "recognizing text", progress: 0.426 } as never);
    options!.logger!({ status: "loading language traineddata", progress: 0.5 } as never);
    expect(console.debug).toHaveBeenCalledTimes(1);
    expect(console.debug).toHaveBeenCalledWith("OCR progress: 43%");
  });

  it("walks blocks, paragraphs, lines and words with ids counted anew for each scan", async () => {
    created.mockResolvedValue(fakeWorker(async () => page("  Hello Quorvane\nagain \n", TWO_BLOCKS, 83.5)) as never);
    for (let i = 0; i < 2; i++) {
      const r = await recognizeInPage("data:x");
      expect(r).toEqual({
        success: true,
        text: "Hello Quorvane\nagain",
        confidence: 83.5,
        engine: "fallback",
        words: [
          { id: "word-0", text: "Hello", confidence: 90, bbox: { x: 10, y: 20, width: 50, height: 20 } },
          { id: "word-1", text: "Quorvane", confidence: 90, bbox: { x: 70, y: 20, width: 90, height: 20 } },
          { id: "word-2", text: "again", confidence: 71, bbox: { x: 10, y: 60, width: 45, height: 20 } },
        ],
      });
    }
  });

  it("answers success with an empty text, confidence 0 and no words when nothing was found", async () => {
    created.mockResolvedValue(fakeWorker(async () => page(" \n ", [], 95)) as never);
    expect(await recognizeInPage("data:blank")).toEqual({ success: true, text: "", confidence: 0, engine: "fallback" });
  });

  it("recognises the original image when preprocessing fails", async () => {
    const w = fakeWorker(async () => page("x"));
    created.mockResolvedValue(w as never);
    vi.mocked(preprocessForOcr).mockRejectedValueOnce(new Error("Failed to load image"));
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect((await recognizeInPage("data:orig")).success).toBe(true);
    expect(w.recognize).toHaveBeenCalledWith("data:orig", {}, { blocks: true });
  });

  it("stops the worker 60 s after the last scan that finished in time; a new scan starts a new one", async () => {
    const w = fakeWorker(async () => page("x"));
    created.mockResolvedValue(w as never);
    await recognizeInPage("data:1");
    await vi.advanceTimersByTimeAsync(30_000);
    await recognizeInPage("data:2"); // restarts the idle time
    await vi.advanceTimersByTimeAsync(59_999);
    expect(w.terminate).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(w.terminate).toHaveBeenCalledTimes(1);
    expect(console.debug).toHaveBeenCalledWith("OCR worker terminated due to idle timeout");
    await recognizeInPage("data:3");
    expect(created).toHaveBeenCalledTimes(2);
  });

  it("times out after 60 s without cancelling the job, and then keeps the worker", async () => {
    let finish!: (v: unknown) => void;
    const w = fakeWorker(() => new Promise((r) => (finish = r)));
    created.mockResolvedValue(w as never);
    const scan = recognizeInPage("data:slow");
    await vi.advanceTimersByTimeAsync(60_000);
    expect(await scan).toEqual({ success: false, error: OCR_TIMEOUT_TEXT, engine: "fallback" });
    finish(page("late"));
    await vi.advanceTimersByTimeAsync(120_000);
    expect(w.terminate).not.toHaveBeenCalled();
  });

  it("answers a failure as a value and forgets a failed creation, so the next scan tries again", async () => {
    created.mockRejectedValueOnce(new Error("worker script failed to load"));
    created.mockResolvedValueOnce(fakeWorker(() => Promise.reject("")) as never);
    expect(await recognizeInPage("data:1")).toEqual({ success: false, error: "worker script failed to load", engine: "fallback" });
    expect(await recognizeInPage("data:2")).toEqual({ success: false, error: "OCR scan failed", engine: "fallback" });
    expect(created).toHaveBeenCalledTimes(2);
    expect(console.error).toHaveBeenCalledWith("OCR scan failed:", expect.anything());
  });
});

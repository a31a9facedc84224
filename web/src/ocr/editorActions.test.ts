import i18n from "../i18n";
import { useUIStore } from "../stores/uiStore";
import { useToastStore } from "../ui/toast/toastStore";
import { copySelectedWords, KEYBOARD_COPY, runEditorOcr, runQrScan, TOOLBAR_COPY, TOOLBAR_TEXT_SELECT, toggleTextSelect } from "./editorActions";
import { OCR_TIMEOUT_TEXT } from "./ocrEngine";
import { ocrService } from "./ocrService";
import { decodeQrFromImage } from "./qrDecoder";
import { useTextSelectionStore } from "./textSelectionStore";
import type { OcrScanResult } from "./types";

vi.mock("./ocrService", () => ({ ocrService: { scan: vi.fn() } }));
vi.mock("./qrDecoder", () => ({ decodeQrFromImage: vi.fn() }));

const t = (key: string) => i18n.t(key);
const scan = vi.mocked(ocrService.scan);
const words = [
  { id: "word-0", text: "Hello", confidence: 91, bbox: { x: 0, y: 0, width: 40, height: 12 } },
  { id: "word-1", text: "there", confidence: 88, bbox: { x: 50, y: 1, width: 40, height: 12 } },
];
const toasts = () => useToastStore.getState().toasts.map(({ type, title, message }) => ({ type, title, message }));

beforeEach(() => {
  scan.mockReset();
  useToastStore.getState().clearToasts();
  useTextSelectionStore.getState().clearWords();
  useTextSelectionStore.getState().disableTextSelectMode();
  useUIStore.getState().closeOcrModal();
});

describe("the OCR button", () => {
  it.each<[string, () => Promise<OcrScanResult>, object]>([
    ["a text", async () => ({ success: true, text: "Hello", confidence: 87, engine: "fallback" }), { ocrResult: "Hello", ocrConfidence: 87, ocrEngine: "fallback", ocrError: null }],
    ["no text", async () => ({ success: true, text: "", confidence: 0, engine: "fallback" }), { ocrResult: null, ocrError: null }],
    ["a time-out", async () => ({ success: false, error: OCR_TIMEOUT_TEXT, engine: "fallback" }), { ocrResult: null, ocrError: OCR_TIMEOUT_TEXT, ocrEngine: null }],
    ["a failure without text", async () => ({ success: false, engine: "fallback" }), { ocrError: "OCR scan failed" }],
    ["an exception", () => Promise.reject(new Error("boom")), { ocrError: "boom" }],
  ])("opens the dialog after %s", async (_, answer, expected) => {
    scan.mockImplementation(answer);
    await runEditorOcr("blob:img", t);
    expect(useUIStore.getState()).toMatchObject({ ...expected, isOcrLoading: false, isOcrModalOpen: true });
  });
});

describe("the Select toggle", () => {
  const s = () => useTextSelectionStore.getState();

  it("scans once, turns the mode on, and reuses the words of the same image", async () => {
    scan.mockResolvedValue({ success: true, text: "Hello there", words, confidence: 90, engine: "fallback" });
    await toggleTextSelect("blob:img", t, TOOLBAR_TEXT_SELECT);
    expect(s()).toMatchObject({ isTextSelectMode: true, isScanning: false, engine: "fallback" });
    await toggleTextSelect("blob:img", t, TOOLBAR_TEXT_SELECT);
    expect(s().isTextSelectMode).toBe(false);
    await toggleTextSelect("blob:img", t, TOOLBAR_TEXT_SELECT);
    expect(s().isTextSelectMode).toBe(true);
    expect(scan).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => Promise<OcrScanResult>, string, string]>([
    ["no text", async () => ({ success: true, text: "", confidence: 0, engine: "fallback" }), "No text detected in image", "Failed to detect text"],
    ["a failure", async () => ({ success: false, error: "OCR timed out", engine: "fallback" }), "OCR timed out", "OCR timed out"],
    ["an exception", () => Promise.reject(new Error("worker gone")), "Failed to scan text", "worker gone"],
  ])("stays off after %s with an error toast", async (_, answer, message, scanError) => {
    scan.mockImplementation(answer);
    await toggleTextSelect("blob:img", t, TOOLBAR_TEXT_SELECT);
    expect(s()).toMatchObject({ isTextSelectMode: false, isScanning: false, scanError });
    expect(toasts()).toEqual([{ type: "error", title: "Text Select", message }]);
  });
});

describe("copying selected words", () => {
  beforeEach(() => {
    useTextSelectionStore.getState().setWords(words);
    useTextSelectionStore.getState().selectWordRange(["word-1", "word-0"]);
  });

  it("writes the text in reading order; the toolbar's copy clears the selection, the key's does not", async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    await copySelectedWords(t, KEYBOARD_COPY, false);
    expect(useTextSelectionStore.getState().selectedWordIds.size).toBe(2);
    await copySelectedWords(t, TOOLBAR_COPY, true);
    expect(writeText.mock.calls).toEqual([["Hello there"], ["Hello there"]]);
    expect(useTextSelectionStore.getState().selectedWordIds.size).toBe(0);
    expect(toasts()).toEqual([
      { type: "success", title: "Copied", message: "Text copied to clipboard" },
      { type: "success", title: "Copied", message: "Selected text copied to clipboard" },
    ]);
    vi.unstubAllGlobals();
  });

  it("reports a refused clipboard", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText: () => Promise.reject(new Error("NotAllowedError")) } });
    await copySelectedWords(t, TOOLBAR_COPY, true);
    expect(toasts()).toEqual([{ type: "error", title: "Copy Failed", message: "Failed to copy text to clipboard" }]);
    vi.unstubAllGlobals();
  });
});

describe("the QR button", () => {
  it.each<[string, () => Promise<unknown>, object[]]>([
    ["no code is an information", async () => ({ success: false }), [{ type: "info", title: "No QR Code", message: "No QR code found in the image" }]],
    ["a failure shows its text", async () => ({ success: false, error: "Scanner error: timeout" }), [{ type: "error", title: "Scan Failed", message: "Scanner error: timeout" }]],
    ["an exception", () => Promise.reject(new Error("x")), [{ type: "error", title: "Scan Failed", message: "Failed to scan image for QR code" }]],
  ])("%s", async (_, answer, expected) => {
    vi.mocked(decodeQrFromImage).mockImplementation(answer as never);
    await runQrScan("blob:img", t);
    expect(toasts()).toEqual(expected);
    expect(useUIStore.getState().isQrModalOpen).toBe(false);
  });

  it("opens the dialog with a decoded text", async () => {
    vi.mocked(decodeQrFromImage).mockResolvedValue({ success: true, data: "plain words" });
    await runQrScan("blob:img", t);
    expect(useUIStore.getState()).toMatchObject({ isQrModalOpen: true, qrResult: "plain words" });
    useUIStore.getState().closeQrModal();
  });
});

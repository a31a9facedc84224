import { act, fireEvent, render, screen } from "@testing-library/react";
import { writeClipboardText } from "../main/neighbours/clipboard";
import { translationService } from "../main/neighbours/translation";
import { invokePlugin } from "../native";
import { useUIStore } from "../stores/uiStore";
import { useToastStore } from "../ui/toast/toastStore";
import { COPY_FEEDBACK_MS, OcrResultModal } from "./OcrResultModal";
import { QrResultModal } from "./QrResultModal";

vi.mock("../main/neighbours/clipboard", () => ({ writeClipboardText: vi.fn(async () => undefined) }));
vi.mock("../native", async (actual) => ({ ...(await actual<typeof import("../native")>()), invokePlugin: vi.fn(async () => null) }));

const ui = () => useUIStore.getState();

function openOcr(fields: { ocrResult?: string | null; ocrError?: string | null }) {
  useUIStore.setState({ ocrResult: null, ocrError: null, ...fields, isOcrModalOpen: true });
}

afterEach(() => {
  act(() => {
    ui().closeOcrModal();
    ui().closeQrModal();
    ui().closeTranslationModal();
    useToastStore.getState().clearToasts();
  });
});

describe("OcrResultModal", () => {
  it.each([
    ["failure", { ocrError: "OCR timed out. Try with a smaller or clearer image." }, ["OCR Failed", "OCR timed out. Try with a smaller or clearer image."]],
    ["no text", {}, ["No Text Found", "No text was detected in the image"]],
  ])("shows its %s state without a footer", (_, fields, texts) => {
    openOcr(fields);
    render(<OcrResultModal />);
    for (const text of texts) expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryByText("Copy Text")).toBeNull();
    expect(screen.queryByText("Translate")).toBeNull();
  });

  it("shows the text as text, copies it with feedback for 2 s, and closes by Escape clearing its fields", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    openOcr({ ocrResult: "<b>bold</b> & more" });
    useUIStore.setState({ ocrConfidence: 80, ocrEngine: "fallback" });
    render(<OcrResultModal />);
    expect(screen.getByText("Text extracted from image")).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Extracted text" })).toHaveValue("<b>bold</b> & more");
    expect(document.querySelector("b")).toBeNull();

    await act(async () => fireEvent.click(screen.getByText("Copy Text")));
    expect(writeText).toHaveBeenCalledWith("<b>bold</b> & more");
    expect(screen.getByText("Copied")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(COPY_FEEDBACK_MS));
    expect(screen.getByText("Copy Text")).toBeInTheDocument();

    act(() => fireEvent.keyDown(window, { key: "Escape" }));
    expect(ui()).toMatchObject({ isOcrModalOpen: false, ocrResult: null, ocrError: null, ocrConfidence: null, ocrEngine: null });
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it.each([
    ["a translation", () => Promise.resolve({ success: true, translatedText: "Hallo", sourceLang: "en" }), { translationError: null, detectedLanguage: "en" }],
    ["a failed translation", () => Promise.resolve({ success: false, error: "quota", errorType: "QUOTA_EXCEEDED" }), { translationError: "classified" }],
    ["a rejection", () => Promise.reject(new Error("x")), { translationResult: null, translationError: "Could not translate the captured text" }],
  ])("Translate hands %s over to the translation dialog", async (_, reply, expected) => {
    vi.spyOn(translationService, "translate").mockImplementation(reply as never);
    vi.spyOn(translationService, "classifyError").mockReturnValue("classified");
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    openOcr({ ocrResult: "Hello" });
    render(<OcrResultModal />);
    await act(async () => fireEvent.click(screen.getByText("Translate")));
    expect(translationService.translate).toHaveBeenCalledWith("Hello", expect.any(String));
    expect(ui()).toMatchObject({ ...expected, translationSourceText: "Hello", isTranslating: false, isOcrModalOpen: false, isTranslationModalOpen: true });
  });
});

describe("QrResultModal", () => {
  it.each([
    ["https://example.org/path?q=1", true],
    ["http://example.org", true],
    ["plain text, not an address", false],
    ["javascript:alert(1)", false],
  ])("%s: Open URL shown %s", async (text, shown) => {
    act(() => ui().openQrModal(text));
    render(<QrResultModal />);
    expect(screen.getByText(text)).toBeInTheDocument();
    const open = screen.queryByText("Open URL");
    expect(open !== null).toBe(shown);
    if (open) {
      fireEvent.click(open);
      expect(invokePlugin).toHaveBeenCalledWith("opener", "open_url", { url: text });
    }
  });

  it("copies through the clipboard plugin, ignores Escape and closes by its backdrop", async () => {
    act(() => ui().openQrModal("<i>code</i>"));
    render(<QrResultModal />);
    expect(document.querySelector("i")).toBeNull();
    await act(async () => fireEvent.click(screen.getByText("Copy")));
    expect(writeClipboardText).toHaveBeenCalledWith("<i>code</i>");
    expect(useToastStore.getState().toasts).toMatchObject([{ type: "success", title: "Copied", message: "QR code content copied to clipboard" }]);

    act(() => fireEvent.keyDown(window, { key: "Escape" }));
    expect(ui().isQrModalOpen).toBe(true);
    act(() => fireEvent.mouseDown(screen.getByTestId("modal-backdrop")));
    expect(ui()).toMatchObject({ isQrModalOpen: false, qrResult: null });
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "../../i18n";
import { useSettingsStore } from "../../stores/settingsStore";
import { installMockBridge, type MockBridge } from "../../test/mockBridge";
import { BLUR_CLOSE_MS, ENGAGE_AFTER_MS } from "./popupFocus";
import { COPIED_CLOSE_MS, TranslationPopupView } from "./TranslationPopupView";

let bridge: MockBridge;
const closes = () => bridge.names().filter((n) => n === "close_translation_popup").length;

async function open() {
  render(<TranslationPopupView />);
  await act(async () => undefined);
}
const result = (payload: unknown) => act(() => bridge.fire("translation-result", payload));

beforeEach(() => {
  vi.useFakeTimers();
  bridge = installMockBridge("translation-popup");
  useSettingsStore.setState({ translationTargetLanguage: "de", translationProvider: "free" });
});
afterEach(() => vi.useRealTimers());

describe("translation popup", () => {
  it("listens before it says it is ready and shows a result", async () => {
    await open();
    expect(bridge.listening("translation-result")).toBe(true);
    expect(bridge.emitted).toContainEqual(["translation-popup-ready", {}]);
    expect(screen.getByText("Translating...")).toBeInTheDocument();
    result({ sourceText: "only a source" });
    expect(screen.getByText("Translating...")).toBeInTheDocument();
    result({ sourceText: "Hello", translatedText: "Hallo", detectedLang: "en", provider: "google" });
    expect(screen.getByTestId("translation-popup-text")).toHaveTextContent("Hallo");
    expect(screen.getByText("via Google")).toBeInTheDocument();
    expect(screen.getByText("en")).toBeInTheDocument();
  });

  it("keeps the source of a failed result so Retry translates it into the stored target", async () => {
    bridge.on("translate_text", () => ({ success: true, translatedText: "Hallo Welt", sourceLang: "en", provider: "google" }));
    await open();
    result({ sourceText: "Hello world", targetLang: "fr", detectedLang: "en", provider: "ai", error: "AI server error." });
    expect(screen.getByRole("alert")).toHaveTextContent("AI server error.");
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await act(async () => undefined);
    expect(bridge.argsOf("translate_text")).toMatchObject({ text: "Hello world", targetLang: "de" });
    expect(screen.getByTestId("translation-popup-text")).toHaveTextContent("Hallo Welt");
  });

  it("shows only the last translation started", async () => {
    const answers: Array<(v: unknown) => void> = [];
    bridge.on("translate_text", () => new Promise((r) => answers.push(r)));
    await open();
    result({ sourceText: "Hi", translatedText: "Salut", targetLang: "fr" });
    fireEvent.change(screen.getByLabelText("Target language"), { target: { value: "es" } });
    fireEvent.change(screen.getByLabelText("Target language"), { target: { value: "it" } });
    expect(bridge.emitted).toContainEqual(["sync-translation-target-language", { targetLang: "it" }]);
    expect(useSettingsStore.getState().translationTargetLanguage).toBe("it");
    await act(async () => answers[1]({ success: true, translatedText: "Ciao" }));
    await act(async () => answers[0]({ success: true, translatedText: "Hola" }));
    expect(screen.getByTestId("translation-popup-text")).toHaveTextContent("Ciao");
  });

  it("copies, says so and closes half a second later", async () => {
    await open();
    result({ sourceText: "Hi", translatedText: "Salut" });
    fireEvent.click(screen.getByRole("button", { name: "Copy" }));
    await act(async () => undefined);
    expect(bridge.argsOf("plugin:clipboard-manager|write_text")).toEqual({ text: "Salut" });
    expect(screen.getByRole("button", { name: "Copied" })).toBeInTheDocument();
    expect(closes()).toBe(0);
    act(() => vi.advanceTimersByTime(COPIED_CLOSE_MS));
    expect(closes()).toBe(1);
  });

  it("closes on Escape", async () => {
    await open();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(closes()).toBe(1);
  });

  it("closes on blur only after the user clicked into it", async () => {
    const hasFocus = vi.spyOn(document, "hasFocus").mockReturnValue(false);
    await open();
    fireEvent.focus(window);
    fireEvent.blur(window);
    act(() => vi.advanceTimersByTime(BLUR_CLOSE_MS));
    expect(closes()).toBe(0);

    act(() => vi.advanceTimersByTime(ENGAGE_AFTER_MS));
    fireEvent.focus(window);
    fireEvent.blur(window);
    act(() => vi.advanceTimersByTime(BLUR_CLOSE_MS - 1));
    fireEvent.focus(window);
    act(() => vi.advanceTimersByTime(BLUR_CLOSE_MS));
    expect(closes()).toBe(0);
    fireEvent.blur(window);
    act(() => vi.advanceTimersByTime(BLUR_CLOSE_MS));
    expect(closes()).toBe(1);
    hasFocus.mockRestore();
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import "../i18n";
import { useSettingsStore } from "../stores/settingsStore";
import { useUIStore } from "../stores/uiStore";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { TranslationModal } from "./TranslationModal";

let bridge: MockBridge;
const translations = () => bridge.names().filter((n) => n === "translate_text").length;

function openWith(text: string, result: unknown = null) {
  useUIStore.getState().closeTranslationModal();
  useUIStore.getState().setTranslationSourceText(text);
  if (result) useUIStore.getState().setTranslationResult(result);
  useUIStore.getState().openTranslationModal();
}

beforeEach(() => {
  bridge = installMockBridge("main");
  bridge.on("detect_language", () => null);
  bridge.on("translate_text", () => ({ success: true, translatedText: "Hallo", sourceLang: "en", provider: "google" }));
  useSettingsStore.setState({ translationTargetLanguage: "de", translationProvider: "free" });
});

describe("translation modal", () => {
  it("translates when it opens and shows the provider footnote", async () => {
    openWith("Hello");
    render(<TranslationModal />);
    await act(async () => undefined);
    expect(screen.getByTestId("translation-box")).toHaveTextContent("Hallo");
    expect(screen.getByTestId("detected-language")).toHaveTextContent("Detected: en");
    expect(screen.getByText(/^via Google · \d+\.\ds$/)).toBeInTheDocument();
    expect(translations()).toBe(1);
  });

  it("shows a stored success as it is and retries a stored failure once", async () => {
    openWith("Hello", { success: true, translatedText: "Bonjour", provider: "google" });
    const { unmount } = render(<TranslationModal />);
    await act(async () => undefined);
    expect(screen.getByTestId("translation-box")).toHaveTextContent("Bonjour");
    expect(translations()).toBe(0);
    unmount();
    openWith("Hello", { success: false, error: "x", errorType: "TIMEOUT" });
    render(<TranslationModal />);
    await act(async () => undefined);
    expect(translations()).toBe(1);
    expect(screen.getByTestId("translation-box")).toHaveTextContent("Hallo");
  });

  it("offers the settings when no provider is configured", async () => {
    bridge.on("translate_text", () => ({ success: false, error: "NO_PROVIDER", errorType: "NO_PROVIDER" }));
    openWith("Hello");
    render(<TranslationModal />);
    await act(async () => undefined);
    fireEvent.click(screen.getByRole("button", { name: "Go to Settings" }));
    expect(useUIStore.getState().isTranslationModalOpen).toBe(false);
    expect(useUIStore.getState().isSettingsOpen).toBe(true);
  });

  it("shows the failure text with Retry, and the core's own text for unknown codes", async () => {
    bridge.on("translate_text", () => ({ success: false, error: "Input text is empty", errorType: "INVALID_INPUT" }));
    openWith("Hello");
    render(<TranslationModal />);
    await act(async () => undefined);
    expect(screen.getByTestId("translation-box")).toHaveTextContent("Input text is empty");
    bridge.on("translate_text", () => Promise.reject("boom"));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await act(async () => undefined);
    expect(screen.getByTestId("translation-box")).toHaveTextContent("Could not translate the captured text");
  });

  it("re-translates into a picked target, keeps it, and drops a superseded reply", async () => {
    const answers: Array<(v: unknown) => void> = [];
    openWith("Hello");
    bridge.on("translate_text", () => new Promise((r) => answers.push(r)));
    render(<TranslationModal />);
    await act(async () => undefined);
    fireEvent.change(screen.getByLabelText("Target:"), { target: { value: "ja" } });
    await act(async () => undefined);
    expect(useSettingsStore.getState().translationTargetLanguage).toBe("ja");
    expect(bridge.calls.filter(([n]) => n === "translate_text").map(([, a]) => a.targetLang)).toEqual(["de", "ja"]);
    await act(async () => answers[1]({ success: true, translatedText: "こんにちは" }));
    await act(async () => answers[0]({ success: true, translatedText: "Hallo" }));
    expect(screen.getByTestId("translation-box")).toHaveTextContent("こんにちは");
  });

  it("closes on Escape and clears its fields", async () => {
    openWith("Hello");
    render(<TranslationModal />);
    await act(async () => undefined);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(useUIStore.getState()).toMatchObject({ isTranslationModalOpen: false, translationSourceText: "", translationResult: null });
  });
});

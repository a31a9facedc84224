// The Translation section of the settings dialog with this module installed:
// the presets, each preset's own key and the connection test.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import i18n from "../i18n";
import { SettingsDialog } from "../settings/SettingsDialog";
import { DEFAULT_HOTKEYS, useSettingsStore } from "../stores/settingsStore";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { installTranslation } from "./index";

let bridge: MockBridge;
const initial = useSettingsStore.getState();

beforeEach(async () => {
  installTranslation();
  bridge = installMockBridge();
  bridge.on("update_shortcuts", () => []);
  bridge.on("plugin:autostart|is_enabled", () => false);
  bridge.on("clipboard_image_capability", () => ({ supported: true }));
  bridge.on("read_ai_api_key", (args) => (args.preset === "groq" ? "gsk-groq" : null));
  useSettingsStore.setState({ ...initial, hotkeys: { ...DEFAULT_HOTKEYS }, shortcutRefusals: {}, translationProvider: "ai" }, true);
  vi.spyOn(console, "error").mockImplementation(() => {});
  await i18n.changeLanguage("en");
});

async function open() {
  render(<SettingsDialog isOpen onClose={() => undefined} />);
  await act(async () => {});
}
const testButton = () => screen.getByText("Test Connection").closest("button") as HTMLButtonElement;

describe("translation settings", () => {
  it("switches presets with their own keys and enables the test only when a key is not needed or given", async () => {
    await open();
    const preset = screen.getByLabelText("Provider Preset");
    expect((screen.getByLabelText("Base URL") as HTMLInputElement).value).toBe("https://api.openai.com/v1");
    expect(testButton().disabled).toBe(true);

    await act(async () => void fireEvent.change(preset, { target: { value: "groq" } }));
    expect(useSettingsStore.getState().aiProvider).toMatchObject({
      preset: "groq",
      baseUrl: "https://api.groq.com/openai/v1",
      model: "llama-3.3-70b-versatile",
      apiKey: "gsk-groq",
    });
    expect(testButton().disabled).toBe(false);

    await act(async () => void fireEvent.change(preset, { target: { value: "lmstudio" } }));
    expect(useSettingsStore.getState().aiProvider).toMatchObject({ baseUrl: "http://localhost:1234/v1", model: "default", apiKey: "" });
    expect(screen.getByText("Not required for local providers")).toBeInTheDocument();
    expect(testButton().disabled).toBe(false);

    await act(async () => void fireEvent.change(preset, { target: { value: "custom" } }));
    expect(testButton().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Base URL"), { target: { value: "  http://127.0.0.1:9/v1  " } });
    fireEvent.change(screen.getByLabelText("Model"), { target: { value: " m " } });
    expect(useSettingsStore.getState().aiProvider).toMatchObject({ baseUrl: "http://127.0.0.1:9/v1", model: "m" });
    expect(testButton().disabled).toBe(false);
  });

  it("shows the answer of a passed test", async () => {
    bridge.on("test_ai_connection", () => ({ success: true, message: "Connected! Using model: m", translatedText: "Hola" }));
    useSettingsStore.setState({
      aiProvider: { preset: "ollama", baseUrl: "http://localhost:11434/v1", apiKey: "", model: "m", customSystemPrompt: "" },
    });
    await open();
    await act(async () => void fireEvent.click(testButton()));
    expect(screen.getByTestId("connection-message")).toHaveTextContent('✓ Connected! "Hello" → "Hola"');
    bridge.on("test_ai_connection", () => ({ success: false, message: "Invalid API key", translatedText: null }));
    await act(async () => void fireEvent.click(testButton()));
    expect(screen.getByTestId("connection-message")).toHaveTextContent("✗ Invalid API key");
  });
});

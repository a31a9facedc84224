import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useExportStore } from "../editor/export/exportStore";
import i18n from "../i18n";
import { DEFAULT_HOTKEYS, useSettingsStore } from "../stores/settingsStore";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { useToastStore } from "../ui/toast";
import { useUploadStore } from "../upload/uploadStore";
import { AboutDialog } from "./AboutDialog";
import { SettingsDialog } from "./SettingsDialog";

let bridge: MockBridge;
const initialSettings = useSettingsStore.getState();

beforeEach(async () => {
  bridge = installMockBridge();
  bridge.on("update_shortcuts", () => []);
  bridge.on("plugin:autostart|is_enabled", () => false);
  bridge.on("clipboard_image_capability", () => ({ supported: true }));
  useSettingsStore.setState({ ...initialSettings, hotkeys: { ...DEFAULT_HOTKEYS }, shortcutRefusals: {} }, true);
  useToastStore.setState({ toasts: [] });
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  await i18n.changeLanguage("en");
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.title, t.message ?? ""]);
const checkbox = (name: string) => screen.getByLabelText(name) as HTMLInputElement;

async function open(onClose = () => {}) {
  const view = render(<SettingsDialog isOpen onClose={onClose} />);
  await act(async () => {});
  return view;
}

describe("settings dialog", () => {
  it("opens with the focus on the close button, registers the shortcuts and marks what the core refused", async () => {
    bridge.on("update_shortcuts", () => [
      "Capture OCR (Ctrl+Alt+O): already taken",
      "Capture Beautify (Ctrl+Alt+6): already taken",
    ]);
    useSettingsStore.setState({ hotkeys: { ...DEFAULT_HOTKEYS, captureOcr: "CommandOrControl+Option+O" } });
    await open();
    expect(document.activeElement).toBe(screen.getByLabelText("Close settings (Escape)"));
    expect(bridge.argsOf("update_shortcuts")).toEqual({ config: useSettingsStore.getState().hotkeys });
    expect(screen.getByTestId("hotkey-row-captureOcr").dataset.state).toBe("unavailable");
    expect(screen.getByTestId("hotkey-row-captureBeautify").dataset.state).toBe("unavailable");
    expect(screen.getByTestId("hotkey-row-capture").dataset.state).toBe("normal");
    expect(within(screen.getByTestId("hotkey-row-captureOcr")).getByText(/Shortcut unavailable/)).toBeInTheDocument();
  });

  it("records a shortcut: a clash gives an info toast, a new one is stored once the core took it, Escape stops", async () => {
    await open();
    const row = () => screen.getByTestId("hotkey-row-captureRegion");
    fireEvent.click(within(row()).getByText("Ctrl+Alt+2"));
    expect(row().dataset.state).toBe("recording");
    fireEvent.keyDown(window, { code: "ShiftLeft", key: "Shift", shiftKey: true });
    expect(row().dataset.state).toBe("recording");
    // The screen row's default means the same keys.
    fireEvent.keyDown(window, { code: "Digit1", key: "1", ctrlKey: true, altKey: true });
    expect(toasts()).toEqual([["info", "Invalid Shortcut", "Conflicts with: Capture Screen"]]);
    expect(useSettingsStore.getState().hotkeys.captureRegion).toBe(DEFAULT_HOTKEYS.captureRegion);

    fireEvent.click(within(row()).getByText("Ctrl+Alt+2"));
    await act(async () => {
      fireEvent.keyDown(window, { code: "KeyK", key: "k", ctrlKey: true, shiftKey: true });
    });
    expect(useSettingsStore.getState().hotkeys.captureRegion).toBe("Control+Shift+K");
    expect(toasts().at(-1)).toEqual(["success", "Shortcut Updated", "Capture Region set to Ctrl+Shift+K"]);

    // Escape while recording only stops the recording.
    const onClose = vi.fn();
    const view = render(<SettingsDialog isOpen onClose={onClose} />);
    await act(async () => {});
    fireEvent.click(within(view.getAllByTestId("hotkey-row-save")[1]).getByText("Ctrl+S"));
    fireEvent.keyDown(window, { key: "Escape", code: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape", code: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a row the core refuses after recording gets the error toast and keeps its old accelerator", async () => {
    await open();
    bridge.on("update_shortcuts", (args) => {
      const config = args.config as Record<string, string>;
      return config.captureWindow === "Control+Shift+J" ? ["Capture Window (Ctrl+Shift+J): already taken"] : [];
    });
    fireEvent.click(within(screen.getByTestId("hotkey-row-captureWindow")).getByText("Ctrl+Alt+3"));
    await act(async () => {
      fireEvent.keyDown(window, { code: "KeyJ", key: "j", ctrlKey: true, shiftKey: true });
    });
    expect(toasts().at(-1)).toEqual(["error", "Invalid Shortcut", "Capture Window (Ctrl+Shift+J): already taken"]);
    expect(useSettingsStore.getState().hotkeys.captureWindow).toBe(DEFAULT_HOTKEYS.captureWindow);
  });

  it("start at login follows only what the plugin confirmed", async () => {
    bridge.on("plugin:autostart|is_enabled", () => true);
    bridge.on("plugin:autostart|disable", () => {
      throw "Failed to remove the login entry";
    });
    await open();
    const box = checkbox("Launch at system startup");
    expect(box.checked).toBe(true);
    expect(box.disabled).toBe(false);
    await act(async () => void fireEvent.click(box));
    expect(box.checked).toBe(true);
    expect(console.error).toHaveBeenCalledWith("Failed to update auto-start:", "Failed to remove the login entry");

    bridge.on("plugin:autostart|disable", () => null);
    await act(async () => void fireEvent.click(box));
    expect(box.checked).toBe(false);
  });

  it("always on top is stored only after the window took it; a failure shows an error toast", async () => {
    bridge.on("plugin:window|set_always_on_top", () => {
      throw "Window not found: main";
    });
    await open();
    const box = checkbox("Keep window always on top");
    await act(async () => void fireEvent.click(box));
    expect(bridge.argsOf("plugin:window|set_always_on_top")).toEqual({ label: "main", value: true });
    expect(useSettingsStore.getState().alwaysOnTop).toBe(false);
    expect(box.checked).toBe(false);
    expect(box.disabled).toBe(false);
    expect(toasts()).toEqual([["error", "Error", "Failed to set always on top"]]);

    bridge.on("plugin:window|set_always_on_top", () => null);
    await act(async () => void fireEvent.click(box));
    expect(useSettingsStore.getState().alwaysOnTop).toBe(true);
  });

  it("choosing Vietnamese switches the page and tells the tray; a failing tray keeps the page in Vietnamese", async () => {
    bridge.on("update_tray_language", () => {
      throw "Tray icon not found";
    });
    await open();
    await act(async () => {
      fireEvent.change(screen.getByRole("combobox", { name: "Language" }), { target: { value: "vi" } });
    });
    expect(bridge.argsOf("update_tray_language")).toEqual({ language: "vi" });
    expect(useSettingsStore.getState().language).toBe("vi");
    expect(screen.getByRole("heading", { name: "Cài đặt" })).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith("Failed to update tray language:", "Tray icon not found");
  });

  it("shows the memory line and the file-name preview from the stores", async () => {
    useSettingsStore.setState({ gifFps: 20, gifMaxSeconds: 30 });
    useExportStore.setState({ filenameTemplate: "{name}_{counter}", exportCounter: 7, format: "png" });
    await open();
    const line = screen.getByTestId("gif-memory");
    expect(line).toHaveTextContent("Estimated memory: ~2100MB for 600 frames High memory usage! Consider lowering settings");
    expect(line.dataset.level).toBe("high");
    expect(screen.getByTestId("filename-preview")).toHaveTextContent("Preview: quorvane_0007.png");

    fireEvent.change(screen.getByLabelText("Frame Rate"), { target: { value: "10" } });
    fireEvent.change(screen.getByLabelText("Max Duration"), { target: { value: "10" } });
    expect(line).toHaveTextContent("Estimated memory: ~350MB for 100 frames");
    expect(line).not.toHaveTextContent("High memory");
    expect(line.dataset.level).toBe("low");

    const field = screen.getByRole("textbox", { name: "Filename Template" }) as HTMLInputElement;
    field.setSelectionRange(6, 16);
    fireEvent.click(screen.getByTitle("Width: 1920"));
    expect(useExportStore.getState().filenameTemplate).toBe("{name}{width}");
    expect(screen.getByTestId("filename-preview")).toHaveTextContent("Preview: quorvane1920.png");
  });

  it("the connection test shows its outcome for five seconds; without the translation module it is not found", async () => {
    vi.useFakeTimers();
    useSettingsStore.setState({
      translationProvider: "ai",
      aiProvider: { preset: "custom", baseUrl: "http://127.0.0.1:11434/v1", apiKey: "", model: "m", customSystemPrompt: "" },
    });
    bridge.on("test_ai_connection", () => {
      throw "Command test_ai_connection not found";
    });
    await open();
    const button = screen.getByText("Test Connection");
    await act(async () => void fireEvent.click(button));
    expect(bridge.argsOf("test_ai_connection")).toEqual({
      config: { baseUrl: "http://127.0.0.1:11434/v1", apiKey: "", model: "m", systemPrompt: null },
    });
    expect(screen.getByTestId("connection-message")).toHaveTextContent("✗ Connection failed: Command test_ai_connection not found");
    await act(() => vi.advanceTimersByTimeAsync(4999));
    expect(screen.getByTestId("connection-message")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByTestId("connection-message")).toBeNull();

    // A blank model disables the test.
    fireEvent.change(screen.getByLabelText("Model"), { target: { value: "  " } });
    expect((screen.getByText("Test Connection") as HTMLButtonElement).disabled).toBe(true);
  });

  it("Reset to Defaults leaves sharing, the file-name template and start at login alone", async () => {
    bridge.on("plugin:autostart|is_enabled", () => true);
    useSettingsStore.setState({ gifFps: 3, theme: "light" });
    useExportStore.setState({ filenameTemplate: "{date}" });
    useUploadStore.setState({ enabled: true });
    await open();
    await act(async () => void fireEvent.click(screen.getByText("Reset to Defaults")));
    expect(useSettingsStore.getState()).toMatchObject({ gifFps: 10, theme: "dark", printScreenEnabled: false });
    expect(useExportStore.getState().filenameTemplate).toBe("{date}");
    expect(useUploadStore.getState().enabled).toBe(true);
    expect(checkbox("Launch at system startup").checked).toBe(true);
    expect(bridge.names()).not.toContain("plugin:autostart|disable");
    expect(toasts().at(-1)).toEqual(["success", "Success", "Settings reset to defaults"]);
  });

  it("Tab cycles inside the dialog and the backdrop closes it", async () => {
    const onClose = vi.fn();
    await open(onClose);
    const done = screen.getByText("Done");
    done.focus();
    fireEvent.keyDown(window, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByLabelText("Close settings (Escape)"));
    fireEvent.keyDown(window, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(done);
    fireEvent.mouseDown(screen.getByTestId("modal-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("about dialog", () => {
  it("shows the version once the core answers, unknown when it cannot", async () => {
    bridge.on("plugin:app|version", () => "1.26.2");
    const onClose = vi.fn();
    const view = render(<AboutDialog isOpen onClose={onClose} />);
    await act(async () => {});
    expect(screen.getByRole("heading", { name: "Quorvane" })).toBeInTheDocument();
    expect(screen.getByText("Version 1.26.2")).toBeInTheDocument();
    expect(screen.getByText(`© ${new Date().getFullYear()} The Quorvane Team. All rights reserved.`)).toBeInTheDocument();
    expect(view.container.ownerDocument.querySelector("a")).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    view.unmount();

    bridge.on("plugin:app|version", () => {
      throw "no";
    });
    render(<AboutDialog isOpen onClose={onClose} />);
    await act(async () => {});
    expect(screen.getByText("Version unknown")).toBeInTheDocument();
  });
});

describe("shortcuts reference", () => {
  it("lists the user's accelerators; Quick Markup is dimmed with its reason while the capability is not supported", async () => {
    const { ShortcutsModal } = await import("./ShortcutsModal");
    const { useUIStore } = await import("../stores/uiStore");
    bridge.on("clipboard_image_capability", () => ({ supported: false, reason: "no display" }));
    useSettingsStore.setState({ hotkeys: { ...DEFAULT_HOTKEYS, captureMarkup: "CommandOrControl+Shift+M" } });
    useUIStore.getState().openShortcutsModal();
    render(<ShortcutsModal />);
    await act(async () => {});
    const row = screen.getByTestId("quick-markup-shortcut-row");
    expect(row).toHaveAttribute("aria-disabled", "true");
    expect(row).toHaveTextContent("Quick MarkupQuick Markup is unavailable on this displayCtrl Shift M");
    expect(screen.getByText("Capture Region").parentElement?.parentElement).toHaveTextContent("Ctrl Alt 2");
    expect(screen.getByText("Quick Save").parentElement?.parentElement).toHaveTextContent("Ctrl S");
    fireEvent.click(screen.getByLabelText("Close"));
    expect(useUIStore.getState().isShortcutsModalOpen).toBe(false);
  });
});

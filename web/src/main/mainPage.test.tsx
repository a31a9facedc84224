import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "../i18n";
import { useUIStore } from "../stores/uiStore";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { getImageSize } from "./capture/images";
import { isAcceptedImageFile } from "./layout/imageFiles";
import { MainApp } from "./MainApp";
import { useImageStore } from "./neighbours/editor";
import { useCropStore } from "../editor/crop/cropStore";
import { createDefaultSettings, defaultsContext, useSettingsStore } from "../stores/settingsStore";

vi.mock("./capture/images", async (original) => ({
  ...(await original<typeof import("./capture/images")>()),
  getImageSize: vi.fn(async () => ({ width: 4, height: 3 })),
}));

let mock: MockBridge;

// jsdom's File cannot read itself as bytes; a browser's can.
File.prototype.arrayBuffer ??= function (this: File) {
  return new Promise<ArrayBuffer>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.readAsArrayBuffer(this);
  });
};

beforeEach(() => {
  mock = installMockBridge("main");
  mock.on("clipboard_image_capability", () => ({ supported: false }));
  mock.on("check_screen_permission", () => true);
  mock.on("check_accessibility_permission", () => true);
  mock.on("get_monitors", () => []);
  URL.createObjectURL = vi.fn(() => "blob:image");
  URL.revokeObjectURL = vi.fn();
  useImageStore.setState({ imageUrl: null, originalWidth: 0, originalHeight: 0 });
  useSettingsStore.setState(createDefaultSettings(defaultsContext("en")));
  useUIStore.setState({ isMinimalMode: false });
  useUIStore.getState().closeMonitorPicker();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  delete window.__QUORVANE__;
  document.documentElement.classList.remove("dark");
});

describe("boot", () => {
  it("pushes the settings in order and reports ready after two frames", async () => {
    useSettingsStore.setState({ startMinimized: true, language: "de", theme: "light" });
    render(<MainApp />);
    await waitFor(() => expect(mock.names()).toContain("mark_main_window_ready"));
    await waitFor(() => expect(mock.names()).toContain("set_printscreen_enabled"));
    const own = mock.names().filter((n) => !n.startsWith("plugin:") && n !== "write_support_trace");
    expect(own.slice(0, 6)).toEqual([
      "check_screen_permission",
      "check_accessibility_permission",
      "update_shortcuts",
      "set_close_to_tray",
      "set_start_minimized",
      "update_tray_language",
    ]);
    expect(own.indexOf("update_tray_shortcuts")).toBeLessThan(own.indexOf("set_printscreen_enabled"));
    expect(mock.argsOf("set_start_minimized")).toEqual({ value: true });
    expect(mock.argsOf("update_tray_language")).toEqual({ language: "de" });
    expect(mock.argsOf("set_close_to_tray")).toEqual({ value: true });
    expect(mock.argsOf("plugin:window|set_theme")).toEqual({ theme: "light" });
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    expect(await screen.findByTestId("empty-state")).toBeInTheDocument();
  });

  it("renders the editor in an ordinary browser, where only the permission query is tried", async () => {
    delete window.__QUORVANE__;
    render(<MainApp />);
    expect(await screen.findByTestId("empty-state")).toBeInTheDocument();
    expect(document.documentElement.classList.contains("dark")).toBe(true);
  });
});

describe("close requests", () => {
  const waitingPick = { requestId: "r-screen", action: "screen" };
  it.each([
    ["hides to the tray", { closeToTray: true }, ["hide_to_tray"]],
    ["closes the window when hiding fails", { closeToTray: true, hideFails: true }, ["hide_to_tray", "plugin:window|destroy"]],
    ["releases a waiting full-screen pick first", { closeToTray: true, pick: "released" }, ["cancel_capture", "hide_to_tray"]],
    ["keeps the window while the pick is not released", { closeToTray: true, pick: "busy" }, ["cancel_capture"]],
    ["leaves the close to the window without close-to-tray", { closeToTray: false }, []],
  ])("%s", async (_name, c: { closeToTray: boolean; hideFails?: boolean; pick?: string }, sent) => {
    useSettingsStore.setState({ closeToTray: c.closeToTray });
    if (c.pick) useUIStore.getState().openMonitorPicker("fullscreen", waitingPick as never);
    mock.on("cancel_capture", () => ({ status: c.pick }));
    mock.on("hide_to_tray", () => {
      if (c.hideFails) throw "Main window not found";
      return null;
    });
    render(<MainApp />);
    await waitFor(() => expect(mock.names()).toContain("mark_main_window_ready"));
    expect(mock.listening("close-requested")).toBe(c.closeToTray);
    const before = mock.calls.length;
    mock.fire("close-requested", {});
    await waitFor(() => {
      const names = mock.calls.slice(before).map(([n]) => n).filter((n) => n !== "write_support_trace");
      expect(names).toEqual(sent);
    });
  });
});

describe("layout", () => {
  async function ready() {
    render(<MainApp />);
    await screen.findByTestId("empty-state");
    // The layout's listeners are installed by effects that may run after the paint.
    await act(async () => undefined);
  }

  function drag(type: string, init: { types?: string[]; files?: File[] }) {
    const event = new Event(type, { bubbles: true, cancelable: true });
    Object.defineProperty(event, "dataTransfer", { value: { types: init.types ?? [], files: init.files ?? [] } });
    act(() => {
      document.dispatchEvent(event);
    });
  }

  it.each([
    [{ type: "", name: "PHOTO.TIFF" }, true],
    [{ type: "image/png", name: "x" }, true],
    [{ type: "text/plain", name: "notes.txt" }, false],
  ])("file %o qualifies: %s", (file, accepted) => {
    expect(isAcceptedImageFile(file)).toBe(accepted);
  });

  it("shows the drop overlay across child elements and loads only the first dropped file", async () => {
    await ready();
    drag("dragenter", { types: ["Files"] });
    drag("dragenter", { types: ["Files"] });
    drag("dragleave", {});
    expect(screen.getByTestId("drop-overlay")).toBeInTheDocument();
    expect(screen.queryByTestId("empty-state")).toBeNull();
    const first = new File(["x"], "notes.txt", { type: "text/plain" });
    const second = new File(["y"], "shot.png", { type: "image/png" });
    drag("drop", { types: ["Files"], files: [first, second] });
    expect(screen.queryByTestId("drop-overlay")).toBeNull();
    await act(async () => undefined);
    expect(getImageSize).not.toHaveBeenCalled();
    expect(useImageStore.getState().imageUrl).toBeNull();

    // A drop an inner target has taken (its default prevented) hides the overlay and loads nothing here.
    drag("dragenter", { types: ["Files"] });
    const claimed = new Event("drop", { bubbles: true, cancelable: true });
    Object.defineProperty(claimed, "dataTransfer", { value: { types: ["Files"], files: [second] } });
    const target = screen.getByTestId("canvas-box");
    target.addEventListener("drop", (e) => e.preventDefault(), { once: true });
    act(() => void target.dispatchEvent(claimed));
    expect(screen.queryByTestId("drop-overlay")).toBeNull();
    await act(async () => undefined);
    expect(getImageSize).not.toHaveBeenCalled();

    drag("dragenter", { types: ["text/plain"] });
    expect(screen.queryByTestId("drop-overlay")).toBeNull();
    drag("drop", { types: ["Files"], files: [new File(["z"], "PHOTO.TIFF", { type: "" })] });
    await waitFor(() => expect(useImageStore.getState().imageUrl).toBe("blob:image"));
    expect(screen.queryByTestId("empty-state")).toBeNull();
  });

  it("puts a loaded image on the stage and the background section with its presets in the Edit panel", async () => {
    await ready();
    expect(screen.getByTestId("editor-canvas")).toBeInTheDocument();
    expect(document.querySelector("[data-preset-strip]")).toBeNull();
    useCropStore.getState().startCrop();
    drag("drop", { types: ["Files"], files: [new File(["p"], "shot.png", { type: "image/png" })] });
    await waitFor(() => expect(useImageStore.getState()).toMatchObject({ imageUrl: "blob:image", originalWidth: 4, originalHeight: 3 }));
    expect(useCropStore.getState().isCropping).toBe(false);
    expect(document.querySelector("[data-preset-strip]")).not.toBeNull();
    expect(screen.getByTestId("editor-canvas")).toBeInTheDocument();
  });

  it("takes the first image item of a paste, even when it yields no file", async () => {
    await ready();
    const paste = (items: Array<{ type: string; getAsFile: () => File | null }>) => {
      const event = new Event("paste", { bubbles: true, cancelable: true });
      Object.defineProperty(event, "clipboardData", { value: { items } });
      act(() => {
        window.dispatchEvent(event);
      });
      return event;
    };
    const text = paste([{ type: "text/plain", getAsFile: () => null }]);
    expect(text.defaultPrevented).toBe(false);
    const empty = paste([
      { type: "image/png", getAsFile: () => null },
      { type: "image/png", getAsFile: () => new File(["p"], "p.png", { type: "image/png" }) },
    ]);
    expect(empty.defaultPrevented).toBe(true);
    await act(async () => undefined);
    expect(useImageStore.getState().imageUrl).toBeNull();
  });

  it("shows the minimal-mode hint only while the pointer is over the canvas", async () => {
    await ready();
    const box = screen.getByTestId("canvas-box");
    fireEvent.mouseEnter(box);
    expect(screen.queryByTestId("minimal-mode-hint")).toBeNull();
    fireEvent.keyDown(window, { key: "m" });
    expect(useUIStore.getState().isMinimalMode).toBe(true);
    // Minimal mode re-renders the layout: look the canvas box up again.
    await waitFor(() => {
      fireEvent.mouseEnter(screen.getByTestId("canvas-box"));
      expect(screen.getByTestId("minimal-mode-hint")).toHaveTextContent("Press M or ESC to exit minimal mode");
    });
    fireEvent.mouseLeave(screen.getByTestId("canvas-box"));
    await waitFor(() => expect(screen.queryByTestId("minimal-mode-hint")).toBeNull());
    fireEvent.keyDown(window, { key: "Escape" });
    expect(useUIStore.getState().isMinimalMode).toBe(false);
  });

  it("starts a capture from the empty state's buttons", async () => {
    mock.on("acquire_capture", () => ({ status: "captureBusy", windowLabel: null }));
    await ready();
    fireEvent.click(within(screen.getByTestId("empty-state")).getByRole("button", { name: /Region/ }));
    await waitFor(() => expect(mock.argsOf("acquire_capture")).toMatchObject({ action: "region" }));
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { coded, installMockBridge, type MockBridge } from "../../test/mockBridge";
import { useUIStore } from "../../stores/uiStore";
import { useToastStore } from "../../ui";
import { useImageStore } from "../neighbours/editor";
import { createDefaultSettings, defaultsContext, useSettingsStore } from "../../stores/settingsStore";
import { createMainCaptureFlow } from "./useHotkeys";

vi.mock("./images", async (original) => ({
  ...(await original<typeof import("./images")>()),
  getImageSize: vi.fn(async () => ({ width: 30, height: 20 })),
  cropRegionToPng: vi.fn(async () => new Uint8Array([1, 2, 3])),
}));

const REQUEST = "11111111-1111-4111-8111-111111111111";
const SESSION = "22222222-2222-4222-8222-222222222222";

let mock: MockBridge;
let flow: ReturnType<typeof createMainCaptureFlow>;

function settings(state: Record<string, unknown>) {
  useSettingsStore.setState(state);
}

function continuation(action: string) {
  return { requestId: REQUEST, sessionId: SESSION, action };
}

/** Lets every pending promise and timer of the flow run out. */
async function settle() {
  await vi.runAllTimersAsync();
}

/** The commands after acquire_capture, without the trace writes. */
function sequence(): string[] {
  return mock.names().filter((n) => n !== "write_support_trace" && n !== "acquire_capture");
}

function acks(): unknown[] {
  return mock.calls.filter(([c]) => c === "acknowledge_legacy_consumer").map(([, a]) => a.outcome);
}

beforeEach(() => {
  vi.useFakeTimers();
  // jsdom has no object URLs; the editor hand-off only needs a name.
  URL.createObjectURL = vi.fn(() => "blob:capture");
  URL.revokeObjectURL = vi.fn();
  mock = installMockBridge("main");
  mock.on("acquire_capture", (a) => ({
    status: "acquired",
    lease: { requestId: REQUEST, sessionId: SESSION, action: a.action, phase: "delayed", activeWindowLabel: null },
  }));
  mock.on("show_overlay_window_all_monitors", (a) => {
    setTimeout(() => mock.fire("overlay-window-ready", { windowLabel: "region-overlay-0", continuation: a.continuation }), 20);
    return null;
  });
  mock.on("acknowledge_legacy_consumer", () => ({ status: "released" }));
  mock.on("cancel_capture", () => ({ status: "released" }));
  mock.on("close_overlay_capture", () => true);
  useSettingsStore.setState(createDefaultSettings(defaultsContext("en")));
  flow = createMainCaptureFlow();
  for (const [event, handle] of flow.handlers) void mock.bridge.listen(event, (e) => handle(e.payload));
  useUIStore.setState({ isWindowPickerOpen: false, windowPickerContinuation: null, isMonitorPickerOpen: false, monitorPickerContinuation: null });
  useToastStore.setState({ toasts: [] });
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__QUORVANE__;
});

describe("region capture from the shortcut", () => {
  it("shows the overlays, loads the selected crop, acknowledges it and brings the window back", async () => {
    mock.fire("hotkey-capture-region");
    await settle();
    expect(sequence()).toEqual(["transition_capture", "transition_capture", "show_overlay_window_all_monitors"]);
    expect(mock.calls.filter(([c]) => c === "transition_capture").map(([, a]) => a.next)).toEqual(["capturing", "selecting"]);

    mock.fire("region-selected", {
      x: 5, y: 6, width: 30, height: 20, monitorId: 0, windowLabel: "region-overlay-0",
      screenshotBase64: "AAAA", continuation: continuation("region"),
    });
    await settle();
    expect(sequence().slice(3)).toEqual(["acknowledge_legacy_consumer", "show_window", "plugin:window|set_focus"]);
    expect(mock.argsOf("acknowledge_legacy_consumer")).toEqual({ continuation: continuation("region"), outcome: "delivered" });
    expect(useImageStore.getState().originalWidth).toBe(30);
    expect(flow.controller.state.awaitedOverlayContinuation).toBeNull();
  });

  it.each([
    ["a gif capture's selection", continuation("gif"), "AAAA"],
    ["another capture's selection", { ...continuation("region"), requestId: "other" }, "AAAA"],
  ])("ignores %s", async (_name, sent, image) => {
    mock.fire("hotkey-capture-region");
    await settle();
    mock.fire("region-selected", { x: 0, y: 0, width: 1, height: 1, windowLabel: "region-overlay-0", screenshotBase64: image, continuation: sent });
    await settle();
    expect(acks()).toEqual([]);
  });

  it("acknowledges a selection without image as failed and says so", async () => {
    mock.fire("hotkey-capture-region");
    await settle();
    mock.fire("region-selected", { x: 0, y: 0, width: 1, height: 1, windowLabel: "region-overlay-0", continuation: continuation("region") });
    await settle();
    expect(acks()).toEqual(["deliveryFailed"]);
    expect(useToastStore.getState().toasts.map((t) => [t.title, t.message])).toEqual([["Capture failed", "Could not process screenshot"]]);
    expect(sequence().slice(-2)).toEqual(["show_window", "plugin:window|set_focus"]);
  });

  it("delivers one selection at a time", async () => {
    mock.fire("hotkey-capture-quick");
    await settle();
    let finishCopy: () => void = () => undefined;
    mock.on("copy_image_to_clipboard", () => new Promise<void>((resolve) => (finishCopy = resolve)));
    const payload = { x: 0, y: 0, width: 1, height: 1, windowLabel: "region-overlay-0", screenshotBase64: "AAAA", continuation: continuation("quick") };
    mock.fire("region-selected", payload);
    await vi.advanceTimersByTimeAsync(0);
    mock.fire("region-selected", payload);
    finishCopy();
    await settle();
    expect(mock.names().filter((n) => n === "copy_image_to_clipboard")).toHaveLength(1);
    expect(acks()).toEqual(["delivered"]);
    // A quick capture leaves the main window hidden.
    expect(mock.names()).not.toContain("show_window");
  });

  it("releases the session on a cancelled selection and shows the window", async () => {
    mock.fire("hotkey-capture-region");
    await settle();
    mock.fire("region-selection-cancelled", { windowLabel: "region-overlay-0", continuation: continuation("region") });
    await settle();
    expect(sequence().slice(3)).toEqual(["cancel_capture", "show_window", "plugin:window|set_focus"]);
  });
});

describe("failed starts end the session exactly once", () => {
  const permission = "Screen capture permission denied";
  const pending = "Capture overlay termination is pending: close failed; startup error: x";

  it.each([
    ["region", "show_overlay_window_all_monitors", permission, "permissionDenied"],
    ["region", "show_overlay_window_all_monitors", "no monitors", "startupFailed"],
    ["region", "show_overlay_window_all_monitors", pending, null],
    ["ocr", "show_overlay_window_all_monitors", "no monitors", "startupFailed"],
    ["beautify", "show_overlay_window_all_monitors", permission, "permissionDenied"],
    ["quick", "hide_window", "hide failed", "startupFailed"],
    ["markup", "show_overlay_window_all_monitors", "no monitors", "cancel"],
    ["markup", "show_overlay_window_all_monitors", pending, null],
    ["gif", "show_overlay_window_all_monitors", "no monitors", "startupFailed"],
  ])("%s failing at %s (%s) ends with %s", async (action, command, error, expected) => {
    mock.on(command, () => {
      throw error;
    });
    const result = flow.controller.requestCapture(action as never).catch((e: unknown) => e);
    await settle();
    expect(await result).toBe(error);
    const ends = mock.calls
      .filter(([c]) => c === "acknowledge_legacy_consumer" || c === "cancel_capture")
      .map(([c, a]) => (c === "cancel_capture" ? "cancel" : a.outcome));
    expect(ends).toEqual(expected === null ? [] : [expected]);
  });

  it("tells the user of a failed OCR start and shows the window, but not for quick", async () => {
    mock.on("show_overlay_window_all_monitors", () => {
      throw "no monitors";
    });
    await Promise.all([flow.controller.requestCapture("ocr").catch(() => undefined), settle()]);
    expect(useToastStore.getState().toasts.map((t) => t.title)).toEqual(["OCR Failed"]);
    expect(mock.names()).toContain("show_window");
  });

  it("cancels a window capture whose picker could not be shown", async () => {
    mock.on("show_window", () => {
      throw "no window";
    });
    await Promise.all([flow.controller.requestCapture("window").catch(() => undefined), settle()]);
    expect(sequence()).toEqual(["transition_capture", "transition_capture", "show_window", "cancel_capture"]);
    expect(useUIStore.getState().isWindowPickerOpen).toBe(false);
  });

  it("ends a refused full-screen ask by cancel, since the coordinator takes no outcome while selecting", async () => {
    mock.on("show_window", () => {
      throw "no window";
    });
    mock.on("acknowledge_legacy_consumer", () => {
      throw coded("legacyTerminalNotAllowed", { action: "screen", outcome: "startupFailed", phase: "selecting" });
    });
    await Promise.all([flow.controller.requestCapture("screen").catch(() => undefined), settle()]);
    expect(sequence().slice(-2)).toEqual(["acknowledge_legacy_consumer", "cancel_capture"]);
  });
});

describe("full-screen captures", () => {
  it("loads a primary-monitor capture into the editor and acknowledges it", async () => {
    settings({ fullscreenCaptureMode: "primary", autoCopyScreen: false });
    mock.on("capture_fullscreen", () => btoa("PNG"));
    mock.fire("hotkey-capture");
    await settle();
    expect(sequence()).toEqual([
      "transition_capture", "hide_window", "capture_fullscreen", "show_window", "plugin:window|set_focus", "acknowledge_legacy_consumer",
    ]);
    expect(acks()).toEqual(["delivered"]);
    expect(useToastStore.getState().toasts.map((t) => t.title)).toEqual(["Screenshot Captured"]);
  });

  it("opens the monitor picker in ask mode", async () => {
    mock.fire("tray-capture-screen");
    await settle();
    expect(sequence()).toEqual(["transition_capture", "transition_capture", "show_window", "plugin:window|set_focus"]);
    const ui = useUIStore.getState();
    expect([ui.isMonitorPickerOpen, ui.monitorPickerMode, ui.monitorPickerContinuation]).toEqual([true, "fullscreen", continuation("screen")]);
  });
});

describe("countdown", () => {
  beforeEach(() => settings({ captureDelay: 3 }));

  it("hides the window, opens the countdown, and starts only on its own completion", async () => {
    mock.fire("hotkey-capture-region");
    await vi.advanceTimersByTimeAsync(199);
    expect(sequence()).toEqual(["hide_window"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(sequence()).toEqual(["hide_window", "show_countdown_window"]);
    expect(mock.argsOf("show_countdown_window")).toEqual({ seconds: 3, continuation: continuation("region") });

    mock.fire("countdown-complete", { continuation: { ...continuation("region"), sessionId: "other" } });
    await settle();
    expect(sequence()).toHaveLength(2);
    mock.fire("countdown-complete", { continuation: continuation("region") });
    await settle();
    expect(sequence().slice(2)).toEqual(["transition_capture", "transition_capture", "show_overlay_window_all_monitors"]);
  });

  it("closes the countdown and ends the session when it cannot open", async () => {
    mock.on("show_countdown_window", () => {
      throw "No monitor found";
    });
    // Still "delayed": the coordinator refuses an outcome there.
    mock.on("acknowledge_legacy_consumer", () => {
      throw coded("legacyTerminalNotAllowed");
    });
    mock.fire("hotkey-capture-region");
    await settle();
    expect(sequence()).toEqual([
      "hide_window", "show_countdown_window", "close_countdown_window", "show_window", "plugin:window|set_focus",
      "acknowledge_legacy_consumer", "cancel_capture",
    ]);
    expect(acks()).toEqual(["startupFailed"]);
  });

  it("cancels on the countdown's cancel", async () => {
    mock.fire("hotkey-capture-region");
    await settle();
    mock.fire("countdown-cancel", { continuation: continuation("region") });
    await settle();
    expect(sequence().slice(2)).toEqual(["cancel_capture", "show_window", "plugin:window|set_focus"]);
  });
});

describe("requests while a capture runs", () => {
  it.each([
    ["existingSession", { status: "existingSession", lease: { ...continuation("region"), activeWindowLabel: "region-overlay-0" } }, "region-overlay-0"],
    ["captureBusy", { status: "captureBusy", windowLabel: "quick-markup" }, "quick-markup"],
  ])("%s brings the owner to front and says a capture is in progress", async (_name, reply, label) => {
    mock.on("acquire_capture", () => reply);
    const outcome = flow.controller.requestCapture("region");
    await settle();
    expect(await outcome).toBe(reply);
    expect(mock.calls.filter(([c]) => c.startsWith("plugin:window|"))).toEqual([
      ["plugin:window|show", { label }],
      ["plugin:window|unminimize", { label }],
      ["plugin:window|set_focus", { label }],
    ]);
    expect(useToastStore.getState().toasts.map((t) => [t.title, t.message])).toEqual([
      ["Capture in progress", "Finish or cancel the current capture first"],
    ]);
  });
});

describe("PrintScreen and keys", () => {
  it.each([
    ["capture", "screen"],
    ["captureRegion", "region"],
    ["captureWindow", "window"],
    ["captureBeautify", "beautify"],
    ["somethingElse", "screen"],
  ])("printScreenAction %s starts %s", async (printScreenAction, action) => {
    settings({ printScreenAction, captureDelay: 3 });
    mock.fire("printscreen-pressed");
    await vi.advanceTimersByTimeAsync(0);
    expect(mock.argsOf("acquire_capture")?.action).toBe(action);
  });

  it.each([
    ["Shift+G on the page", { key: "G", shiftKey: true }, document.body, true],
    ["Ctrl+Shift+G", { key: "G", shiftKey: true, ctrlKey: true }, document.body, false],
    ["Shift+G in a text field", { key: "G", shiftKey: true }, document.createElement("input"), false],
  ])("%s starts a GIF capture: %s", async (_name, init, target, starts) => {
    document.body.appendChild(target === document.body ? document.createElement("span") : target);
    const event = new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true });
    Object.defineProperty(event, "target", { value: target });
    flow.onKeyDown(event);
    await vi.advanceTimersByTimeAsync(0);
    expect(mock.names().includes("acquire_capture")).toBe(starts);
    expect(event.defaultPrevented).toBe(starts);
  });
});

describe("tray requests", () => {
  it("has nothing to upload before a beautified capture", async () => {
    mock.fire("tray-upload-last");
    await settle();
    expect(useToastStore.getState().toasts.map((t) => [t.title, t.message])).toEqual([
      ["Share link", "No screenshot to upload. Take a screenshot first."],
    ]);
  });

  it("opens the settings with the window shown", async () => {
    mock.fire("tray-preferences");
    await settle();
    expect(mock.names()).toEqual(["show_window", "plugin:window|set_focus"]);
    expect(useUIStore.getState().isSettingsOpen).toBe(true);
  });
});

describe("the ocr and translate actions", () => {
  const MONITORS = [
    { id: 0, name: "DUMMY0", width: 1920, height: 1080, x: 0, y: 0, is_primary: true, scale_factor: 1 },
    { id: 1, name: "DUMMY1", width: 1920, height: 1080, x: 1920, y: 0, is_primary: false, scale_factor: 1 },
  ];

  async function select(action: string, monitorId?: number) {
    mock.fire(`tray-capture-${action}`);
    await settle();
    mock.fire("region-selected", {
      x: 5, y: 6, width: 30, height: 20, monitorId, windowLabel: "region-overlay-1",
      screenshotBase64: "AAAA", continuation: continuation(action),
    });
    await settle();
  }

  it("ocr: the recognised text goes to the clipboard and the capture is delivered", async () => {
    const { setOcrService } = await import("../neighbours/ocr");
    const scan = vi.fn(async () => ({ success: true, text: "Hello Quorvane", engine: "fallback" }));
    setOcrService({ scan });
    mock.on("plugin:clipboard-manager|write_text", () => null);
    await select("ocr", 0);
    expect(scan).toHaveBeenCalledWith("data:image/png;base64,AQID");
    expect(mock.argsOf("plugin:clipboard-manager|write_text")).toEqual({ text: "Hello Quorvane" });
    expect(acks()).toEqual(["delivered"]);
  });

  it.each([
    ["on the second monitor the popup is placed at that monitor's origin plus the selection", 1, 1925],
    ["without a monitor id the selection's own position is used", undefined, 5],
  ])("translate: %s", async (_, monitorId, regionX) => {
    mock.on("get_monitors", () => MONITORS);
    mock.on("show_translation_popup", () => null);
    await select("translate", monitorId);
    expect(mock.argsOf("show_translation_popup")).toEqual({ regionX, regionY: 6, regionWidth: 30, regionHeight: 20, loading: true });
    expect(mock.emitted.filter(([e]) => e === "translation-result")).toHaveLength(1);
  });
});

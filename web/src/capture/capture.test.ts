import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { coded, installMockBridge, type MockBridge } from "../test/mockBridge";
import {
  captureFullscreenByMode,
  continuationsEqual,
  isCleanupPendingError,
  loadQuickMarkupSession,
  showOverlaysOnAllMonitors,
  startCaptureSession,
  withMainWindowHidden,
} from "./index";

const C = { requestId: "11111111-1111-4111-8111-111111111111", sessionId: "22222222-2222-4222-8222-222222222222", action: "region" as const };

describe("continuation equality and the clean-up-pending test", () => {
  it.each([
    [C, { ...C }, true],
    [C, { ...C, requestId: "x" }, false],
    [C, { ...C, sessionId: "x" }, false],
    [C, { ...C, action: "quick" as const }, false],
    [null, undefined, true],
    [C, null, false],
  ])("continuationsEqual(%o, %o) is %s", (a, b, expected) => {
    expect(continuationsEqual(a, b)).toBe(expected);
  });

  it.each([
    [coded("cleanupStepFailed"), true],
    [coded("cleanupIncomplete"), true],
    [coded("staleRequest"), false],
    ["region worker timed out after 5 seconds; worker termination is pending (abc)", true],
    [new Error("copy ended before child reaping was proven"), true],
    ["Capture overlay did not become ready", false],
  ])("isCleanupPendingError(%o) is %s", (error, expected) => {
    expect(isCleanupPendingError(error)).toBe(expected);
  });
});

describe("capture-session client", () => {
  let mock: MockBridge;
  beforeEach(() => {
    mock = installMockBridge();
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__QUORVANE__;
  });

  it("turns a lease into a continuation and passes a busy reply through", async () => {
    mock.on("acquire_capture", (a) => ({ status: "acquired", lease: { ...C, requestId: a.requestId, phase: "delayed" } }));
    await expect(startCaptureSession("region", C.requestId)).resolves.toEqual({ status: "started", continuation: C });
    expect(mock.argsOf("acquire_capture")).toEqual({ action: "region", requestId: C.requestId });

    const busy = { status: "captureBusy", windowLabel: "quick-markup" };
    mock.on("acquire_capture", () => busy);
    await expect(startCaptureSession("screen", C.requestId)).resolves.toBe(busy);
  });

  it("asks for a quick-markup view only for the window that owns the session", async () => {
    mock.on("capture_status", () => ({ sessionId: C.sessionId, action: "markup", phase: "annotating", activeWindowLabel: "quick-markup" }));
    mock.on("capture_session_view", () => "view");
    await expect(loadQuickMarkupSession("region-overlay-0")).rejects.toThrow("Quick Markup session is not active for this window");
    expect(mock.names()).not.toContain("capture_session_view");
    await expect(loadQuickMarkupSession("quick-markup")).resolves.toBe("view");
    expect(mock.argsOf("capture_session_view")).toEqual({ sessionId: C.sessionId });
  });

  it("brings the main window back even when the capture fails", async () => {
    vi.useFakeTimers();
    const run = withMainWindowHidden(() => Promise.reject(new Error("boom")));
    const outcome = expect(run).rejects.toThrow("boom");
    await vi.runAllTimersAsync();
    await outcome;
    expect(mock.names()).toEqual(["hide_window", "show_window", "plugin:window|set_focus"]);
  });

  it("captures the monitor under the cursor for modes other than all and primary", async () => {
    vi.useFakeTimers();
    mock.on("get_cursor_monitor", () => ({ id: 7 }));
    mock.on("capture_monitor", () => btoa("PNG"));
    const run = captureFullscreenByMode("cursor", C);
    await vi.runAllTimersAsync();
    expect(Array.from(await run)).toEqual([80, 78, 71]);
    expect(mock.names()).toEqual(["hide_window", "get_cursor_monitor", "capture_monitor", "show_window", "plugin:window|set_focus"]);
    expect(mock.argsOf("capture_monitor")).toEqual({ continuation: C, monitorId: 7 });
  });
});

describe("waiting for the overlays", () => {
  let mock: MockBridge;
  beforeEach(() => {
    mock = installMockBridge();
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__QUORVANE__;
  });

  it("ends on the ready event of its own continuation and stops listening", async () => {
    mock.on("show_overlay_window_all_monitors", () => {
      setTimeout(() => mock.fire("overlay-window-ready", { windowLabel: "region-overlay-0", continuation: C }), 300);
      return null;
    });
    const wait = showOverlaysOnAllMonitors(C);
    await vi.advanceTimersByTimeAsync(300);
    await expect(wait).resolves.toBeUndefined();
    expect(mock.names()).toEqual(["show_overlay_window_all_monitors"]);
    expect(mock.listening("overlay-window-ready")).toBe(false);
  });

  it.each([
    ["closes the overlays and fails with the time-out", true, "Capture overlay did not become ready"],
    [
      "reports the clean-up as pending when the close is not confirmed",
      false,
      "Capture overlay termination is pending: Exact overlay ownership was not confirmed; startup error: Capture overlay did not become ready",
    ],
  ])("ignores another capture's ready event, then %s", async (_name, closed, message) => {
    mock.on("close_overlay_capture", () => closed);
    mock.on("show_overlay_window_all_monitors", () => {
      mock.fire("overlay-window-ready", { continuation: { ...C, requestId: "other" } });
      return null;
    });
    const wait = showOverlaysOnAllMonitors(C);
    const outcome = expect(wait).rejects.toThrow(message);
    await vi.advanceTimersByTimeAsync(10_000);
    await outcome;
    expect(mock.names()).toEqual(["show_overlay_window_all_monitors", "close_overlay_capture", "show_window", "plugin:window|set_focus"]);
    expect(mock.argsOf("close_overlay_capture")).toEqual({ continuation: C });
    expect(isCleanupPendingError(await wait.catch((e) => e))).toBe(!closed);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { useToastStore } from "../ui";
import { useImageStore } from "../main/neighbours/editor";
import { useRecordingStore } from "./recordingStore";
import { ScrollCaptureFlow } from "./scrollCaptureFlow";

vi.mock("../main/capture/images", () => ({ getImageSize: async () => ({ width: 2, height: 3 }) }));

const C = { requestId: "11111111-1111-4111-8111-111111111111", sessionId: "22222222-2222-4222-8222-222222222222", action: "scroll" as const };
const PNG = "data:image/png;base64,iVBORw0KGgo=";

let mock: MockBridge;
let flow: ScrollCaptureFlow;

function selecting() {
  useRecordingStore.getState().beginScrollSelection(C);
}
function capturing() {
  selecting();
  useRecordingStore.getState().setScrollCapturing();
}
const toasts = () => useToastStore.getState().toasts.map((t) => t.message);

beforeEach(() => {
  URL.createObjectURL = () => "blob:stitched";
  URL.revokeObjectURL = () => undefined;
  mock = installMockBridge();
  flow = new ScrollCaptureFlow();
  mock.on("get_monitors", () => [
    { id: 1, x: 0, y: 0 },
    { id: 2, x: 1920, y: -200 },
  ]);
  mock.on("acknowledge_legacy_consumer", () => ({ status: "released" }));
  mock.on("cancel_capture", () => ({ status: "released" }));
  mock.on("stop_scroll_capture", () => PNG);
  useRecordingStore.getState().discardGif();
  useToastStore.setState({ toasts: [] });
});
afterEach(() => vi.unstubAllGlobals());

describe("start", () => {
  it("starts in order, on the region as picked, with the chrome in desktop pixels", async () => {
    selecting();
    await flow.onRegionSelected({ x: 10, y: 20, width: 300, height: 400, monitorId: 2, windowLabel: "region-overlay-1", continuation: C });
    expect(mock.names()).toEqual([
      "clear_screenshot_data",
      "transition_capture",
      "hide_window",
      "start_scroll_capture",
      "get_monitors",
      "show_scrolling_toolbar",
      "show_recording_border",
    ]);
    expect(mock.argsOf("start_scroll_capture")).toMatchObject({ monitorId: 2, x: 10, y: 20, width: 300, height: 400 });
    const chrome = { regionX: 1930, regionY: -180, regionWidth: 300, regionHeight: 400 };
    expect(mock.argsOf("show_scrolling_toolbar")).toEqual(chrome);
    expect(mock.argsOf("show_recording_border")).toEqual(chrome);
    expect(useRecordingStore.getState().scrollStatus).toBe("capturing");
  });

  it("takes a region without a monitor as the whole desktop and ignores other sessions", async () => {
    selecting();
    await flow.onRegionSelected({ x: 5, y: 5, width: 50, height: 50, windowLabel: "w", continuation: { ...C, requestId: "other" } });
    await flow.onRegionSelected({ x: 5, y: 5, width: 50, height: 50, continuation: C });
    expect(mock.names()).toEqual([]);
    await flow.onRegionSelected({ x: 5, y: 5, width: 50, height: 50, windowLabel: "w", continuation: C });
    expect(mock.argsOf("start_scroll_capture")).toMatchObject({ monitorId: -1 });
    expect(mock.argsOf("show_scrolling_toolbar")).toMatchObject({ regionX: 5, regionY: -195 });
  });

  it("a failed start acknowledges startupFailed, shows the window and the error, even when the acknowledgement fails", async () => {
    selecting();
    mock.on("start_scroll_capture", () => {
      throw "Scroll capture is already in progress";
    });
    mock.on("acknowledge_legacy_consumer", () => {
      throw "StaleRequest";
    });
    await flow.startScroll({ x: 0, y: 0, width: 10, height: 10, monitorId: 1 }, C);
    expect(mock.names()).toContain("close_scrolling_toolbar");
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "startupFailed" });
    expect(mock.names()).toContain("show_window");
    expect(useRecordingStore.getState().scrollStatus).toBe("error");
    expect(toasts()).toEqual(["Scroll capture is already in progress"]);
  });
});

describe("stop", () => {
  it("loads a data URL into the editor, closes the chrome, shows the window, then acknowledges; no clean-up", async () => {
    capturing();
    await flow.stopScroll();
    const names = mock.names();
    expect(names).toEqual(["stop_scroll_capture", "close_scrolling_toolbar", "close_recording_border", "show_window", "acknowledge_legacy_consumer"]);
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "delivered" });
    expect(useImageStore.getState().originalWidth).toBe(2);
    expect(useRecordingStore.getState()).toMatchObject({ scrollStatus: "done", captureMode: null, scrollResult: PNG, continuation: null });
  });

  it.each([
    ["file_path:/run/user/1000/quorvane/quorvane-scroll-capture-1-2.png", "/run/user/1000/quorvane/quorvane-scroll-capture-1-2.png"],
    ["file:///tmp/quorvane%20x/quorvane-scroll-capture-3-4.png", "/tmp/quorvane x/quorvane-scroll-capture-3-4.png"],
  ])("reads %s through the asset scope and deletes it once", async (reply, path) => {
    capturing();
    mock.on("stop_scroll_capture", () => reply);
    const fetched: string[] = [];
    vi.stubGlobal("fetch", async (url: string) => {
      fetched.push(url);
      return { ok: true, status: 200, arrayBuffer: async () => new Uint8Array([1, 2]).buffer };
    });
    await flow.stopScroll();
    expect(fetched).toEqual([`app://localhost/asset/${encodeURIComponent(path)}`]);
    expect(mock.calls.filter(([c]) => c === "cleanup_scroll_capture_result")).toEqual([["cleanup_scroll_capture_result", { path }]]);
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "delivered" });
  });

  it("a file that cannot be read is still deleted and the delivery fails", async () => {
    capturing();
    mock.on("stop_scroll_capture", () => "file_path:/tmp/q/quorvane-scroll-capture-1-2.png");
    vi.stubGlobal("fetch", async () => ({ ok: false, status: 404 }));
    await flow.stopScroll();
    expect(mock.names()).toContain("cleanup_scroll_capture_result");
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "deliveryFailed" });
    expect(toasts()).toEqual(["Failed to read captured file (404)"]);
    expect(useRecordingStore.getState().scrollStatus).toBe("error");
  });

  it("refuses a reply of another form", async () => {
    capturing();
    mock.on("stop_scroll_capture", () => "https://example.com/x.png");
    await flow.stopScroll();
    expect(toasts()).toEqual(["Unsupported scroll capture result format"]);
    expect(mock.names()).not.toContain("cleanup_scroll_capture_result");
  });

  it("runs once for a double Stop and for the core's own auto-stop of this capture only", async () => {
    capturing();
    await Promise.all([flow.stopScroll(), flow.stopScroll()]);
    expect(mock.names().filter((n) => n === "stop_scroll_capture")).toHaveLength(1);

    capturing();
    await flow.onAutoStopped({ continuation: { ...C, sessionId: "other" } });
    expect(mock.names().filter((n) => n === "stop_scroll_capture")).toHaveLength(1);
    await flow.onAutoStopped({ continuation: C });
    expect(mock.names().filter((n) => n === "stop_scroll_capture")).toHaveLength(2);
  });

  it("a pending clean-up is not acknowledged: the capture stays stitching", async () => {
    capturing();
    mock.on("stop_scroll_capture", () => {
      throw "Scroll stitching timed out; worker termination is pending (abc)";
    });
    await flow.stopScroll();
    expect(mock.names()).not.toContain("acknowledge_legacy_consumer");
    expect(mock.names()).toContain("show_window");
    expect(useRecordingStore.getState().scrollStatus).toBe("stitching");
    expect(toasts()).toHaveLength(1);
  });
});

describe("cancel and polling", () => {
  it("keeps the chrome when the session is not released", async () => {
    capturing();
    mock.on("cancel_capture", () => ({ status: "pendingIndeterminate" }));
    await flow.cancelScroll();
    expect(mock.names()).toEqual(["cancel_scroll_capture", "cancel_capture"]);
    mock.on("cancel_capture", () => ({ status: "released" }));
    await flow.cancelScroll();
    expect(mock.names().slice(-3)).toEqual(["close_scrolling_toolbar", "close_recording_border", "show_window"]);
    expect(useRecordingStore.getState().scrollStatus).toBe("idle");
  });

  it("mirrors progress and ends the capture on an error status", async () => {
    capturing();
    mock.on("get_scroll_capture_status", () => ({ state: "capturing", elapsed_ms: 2400, frame_count: 12, unique_frames: 7 }));
    await flow.poll();
    expect(useRecordingStore.getState()).toMatchObject({ scrollFrameCount: 12, scrollUniqueFrames: 7, scrollElapsedMs: 2400 });
    mock.on("get_scroll_capture_status", () => ({ state: "error", message: "No monitors found" }));
    await flow.poll();
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "deliveryFailed" });
    expect(useRecordingStore.getState()).toMatchObject({ scrollStatus: "error", error: "No monitors found" });
    expect(mock.names()).toContain("show_window");
  });
});

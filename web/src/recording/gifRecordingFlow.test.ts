import { beforeEach, describe, expect, it } from "vitest";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { useSettingsStore } from "../stores/settingsStore";
import { useToastStore } from "../ui";
import { useRecordingStore } from "./recordingStore";
import { GifRecordingFlow, shouldPollGif } from "./gifRecordingFlow";

const C = { requestId: "11111111-1111-4111-8111-111111111111", sessionId: "22222222-2222-4222-8222-222222222222", action: "gif" as const };
const GIF = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";
const REGION = { x: 10, y: 20, width: 300, height: 200, monitorId: 2 };

let mock: MockBridge;
let flow: GifRecordingFlow;

const commands = () => mock.names().filter((n) => n !== "write_support_trace");
const traces = () => mock.calls.filter(([c]) => c === "write_support_trace").map(([, a]) => a.event);
const toasts = () => useToastStore.getState().toasts.map((t) => t.message);
const state = () => useRecordingStore.getState();

function selecting() {
  state().beginSelecting(C);
}
function recording() {
  selecting();
  state().setRegion(REGION);
  state().setStatus("recording");
}

beforeEach(() => {
  mock = installMockBridge();
  flow = new GifRecordingFlow();
  mock.on("get_monitors", () => [
    { id: 1, x: 0, y: 0 },
    { id: 2, x: 1920, y: -200 },
  ]);
  mock.on("acknowledge_legacy_consumer", () => ({ status: "released" }));
  mock.on("cancel_capture", () => ({ status: "released" }));
  mock.on("stop_gif_recording", () => GIF);
  state().discardGif();
  useToastStore.setState({ toasts: [] });
  useSettingsStore.setState({ captureDelay: 0, gifFps: 15, gifMaxSeconds: 5 });
});

describe("start", () => {
  it("starts in order with the settings, the chrome in desktop pixels", async () => {
    selecting();
    await flow.onRegionSelected({ ...REGION, windowLabel: "region-overlay-1", continuation: C });
    expect(commands()).toEqual([
      "clear_screenshot_data",
      "hide_window",
      "transition_capture",
      "hide_window",
      "start_gif_recording",
      "get_monitors",
      "show_recording_toolbar",
      "show_recording_border",
    ]);
    expect(mock.argsOf("start_gif_recording")).toEqual({ ...REGION, fps: 15, maxSeconds: 5, continuation: C });
    const chrome = { regionX: 1930, regionY: -180, regionWidth: 300, regionHeight: 200 };
    expect(mock.argsOf("show_recording_toolbar")).toEqual(chrome);
    expect(mock.argsOf("show_recording_border")).toEqual(chrome);
    expect(state().status).toBe("recording");
  });

  it.each([
    ["another request", { ...C, requestId: "x" }, "gif"],
    ["another session", { ...C, sessionId: "x" }, "gif"],
    ["another action", { ...C, action: "scroll" as const }, "gif"],
    ["the scrolling flow's store", C, "scroll"],
  ])("ignores a selection for %s", async (_, continuation, mode) => {
    if (mode === "scroll") state().beginScrollSelection({ ...C, action: "scroll" });
    else selecting();
    await flow.onRegionSelected({ ...REGION, windowLabel: "w", continuation });
    expect(commands()).toEqual([]);
  });

  it("with a delay shows the countdown, then starts on the stored region; a cancelled countdown ends the session", async () => {
    useSettingsStore.setState({ captureDelay: 3 });
    selecting();
    await flow.onRegionSelected({ ...REGION, windowLabel: "w", continuation: C });
    expect(commands().slice(-1)).toEqual(["show_countdown_window"]);
    expect(mock.argsOf("show_countdown_window")).toEqual({ seconds: 3, continuation: C });
    expect(state().status).toBe("countdown");
    await flow.onCountdownComplete({ continuation: C });
    expect(mock.argsOf("start_gif_recording")).toMatchObject(REGION);

    selecting();
    await flow.onRegionSelected({ ...REGION, windowLabel: "w", continuation: C });
    mock.calls.length = 0;
    await flow.onCountdownCancel({ continuation: C });
    expect(commands()).toEqual(["close_recording_toolbar", "close_recording_border", "cancel_capture", "show_window"]);
    expect(state().status).toBe("idle");
  });

  it("a failed start acknowledges, sets the error, shows the window and the toast, even when the acknowledgement fails", async () => {
    selecting();
    mock.on("start_gif_recording", () => {
      throw "Scroll capture is in progress";
    });
    mock.on("acknowledge_legacy_consumer", () => {
      throw "StaleRequest";
    });
    await flow.startRecording(REGION, C);
    expect(commands()).toContain("close_recording_toolbar");
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "startupFailed" });
    expect(commands().slice(-1)).toEqual(["show_window"]);
    expect(state()).toMatchObject({ status: "error", error: "Scroll capture is in progress", captureMode: null });
    expect(toasts()).toEqual(["Scroll capture is in progress"]);
  });
});

describe("poll and stop", () => {
  it("mirrors progress and stops once at the time limit", async () => {
    recording();
    let elapsed = 2400;
    mock.on("get_recording_status", () => ({ state: "recording", elapsed_ms: elapsed, frame_count: 36 }));
    await flow.poll();
    expect(state()).toMatchObject({ elapsedSeconds: 2, frameCount: 36, status: "recording" });
    elapsed = 5000;
    const first = flow.poll();
    elapsed = 5250;
    await Promise.all([first, flow.poll()]);
    expect(commands().filter((n) => n === "stop_gif_recording")).toHaveLength(1);
    expect(state()).toMatchObject({ status: "done", gifDataUrl: GIF, continuation: null });
  });

  it("stops in order with its trace, and a second Stop meanwhile does nothing", async () => {
    recording();
    await Promise.all([flow.onToolbarStop(), flow.stop()]);
    expect(commands()).toEqual([
      "stop_gif_recording",
      "close_recording_toolbar",
      "close_recording_border",
      "show_window",
      "acknowledge_legacy_consumer",
    ]);
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "delivered" });
    expect(traces()).toEqual([
      "gif.main.stop_event_received",
      "gif.main.stop_started",
      "gif.main.before_native_stop",
      "gif.main.after_native_stop",
      "gif.main.stop_finished",
    ]);
    const after = mock.calls.find(([c, a]) => c === "write_support_trace" && a.event === "gif.main.after_native_stop");
    expect(after?.[1].detail).toMatch(new RegExp(`data_url_chars=${GIF.length}$`));
  });

  it("a pending termination shows the toast and the window but neither acknowledges nor sets the error", async () => {
    recording();
    mock.on("stop_gif_recording", () => {
      throw "GIF encoding timed out; worker termination is pending (abc)";
    });
    await flow.stop();
    expect(commands()).not.toContain("acknowledge_legacy_consumer");
    expect(commands()).toEqual(expect.arrayContaining(["show_window", "close_recording_toolbar", "close_recording_border"]));
    expect(state().status).toBe("encoding");
    expect(toasts()).toEqual(["GIF encoding timed out; worker termination is pending (abc)"]);
    expect(traces()).toContain("gif.main.stop_error");
  });

  it("an error status ends the recording once, even when its acknowledgement fails", async () => {
    recording();
    mock.on("get_recording_status", () => ({ state: "error", message: "Monitor not found" }));
    mock.on("acknowledge_legacy_consumer", () => {
      throw "StaleRequest";
    });
    await flow.poll();
    expect(mock.argsOf("acknowledge_legacy_consumer")).toMatchObject({ outcome: "deliveryFailed" });
    expect(state()).toMatchObject({ status: "error", error: "Monitor not found" });
    expect(shouldPollGif(state().captureMode, state().status)).toBe(false);
  });
});

describe("cancel", () => {
  it("keeps the chrome and the store while the session is not released", async () => {
    recording();
    mock.on("cancel_capture", () => ({ status: "pendingIndeterminate" }));
    await flow.cancel();
    expect(commands()).toEqual(["cancel_gif_recording", "cancel_capture"]);
    expect(state().status).toBe("recording");
    mock.on("cancel_capture", () => ({ status: "released" }));
    await flow.cancel();
    expect(commands().slice(-3)).toEqual(["close_recording_toolbar", "close_recording_border", "show_window"]);
    expect(state()).toMatchObject({ status: "idle", captureMode: null, continuation: null });
  });

  it("shows a refused cancel, unless the clean-up is pending", async () => {
    recording();
    mock.on("cancel_gif_recording", () => {
      throw "GIF cancellation is still pending";
    });
    await flow.cancel();
    expect(toasts()).toEqual(["GIF cancellation is still pending"]);
    mock.on("cancel_gif_recording", () => {
      throw "GIF capture worker termination is pending (abc)";
    });
    await flow.cancel();
    expect(toasts()).toHaveLength(1);
  });
});

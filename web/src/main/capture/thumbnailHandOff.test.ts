import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMockBridge, type MockBridge } from "../../test/mockBridge";
import { createDefaultSettings, defaultsContext, useSettingsStore } from "../../stores/settingsStore";
import { useImageStore } from "../neighbours/editor";
import { installEditorExport, type EditorStage } from "../neighbours/editorExport";
import { createBeautifyAndCopy, LATE_THUMBNAIL_MS } from "./delivery";

let mock: MockBridge;
let readyAt: number | null;
let shownAt: number[];
const stage: EditorStage = { toDataURL: () => "data:image/png;base64,AA==", draw: () => undefined };

function shows(): unknown[] {
  return mock.emitted.filter(([e]) => e === "show-thumbnail").map(([, p]) => p);
}

/** The window opens `buildMs` after the call; its page says it is ready `readyMs` after that. */
function thumbnailWindow(buildMs: number, readyMs: number | null) {
  mock.on("show_thumbnail_window", () =>
    new Promise((resolve) =>
      setTimeout(() => {
        if (readyMs !== null)
          setTimeout(() => {
            readyAt = Date.now();
            mock.fire("thumbnail-ready");
          }, readyMs);
        resolve(null);
      }, buildMs),
    ),
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  URL.createObjectURL = vi.fn(() => "blob:capture");
  URL.revokeObjectURL = vi.fn();
  mock = installMockBridge("main");
  readyAt = null;
  shownAt = [];
  const emit = mock.bridge.emit;
  mock.bridge.emit = (event, payload) => {
    if (event === "show-thumbnail") shownAt.push(Date.now());
    return emit(event, payload);
  };
  useSettingsStore.setState({ ...createDefaultSettings(defaultsContext("en")), showNotifications: true });
  useImageStore.setState({ stageRef: stage as never });
  installEditorExport({
    waitForImageDrawn: async () => true,
    copyToClipboard: async () => true,
    renderStagePng: () => "PNG64",
  });
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  installEditorExport(null);
  vi.useRealTimers();
  delete window.__QUORVANE__;
});

describe("the thumbnail after a beautified copy", () => {
  it.each([
    // [window build ms, page ready ms after the build, show-thumbnail events]
    ["a page ready at once gets the image once", 10, 100, 1],
    ["a slow window build does not eat the page's three seconds", 2_500, 2_000, 1],
    ["a page that never announces itself is sent the image anyway", 10, null, 1],
    ["a page ready after the wait gets it again when it announces itself", 10, 8_000, 2],
  ])("%s", async (_name, buildMs, readyMs, count) => {
    thumbnailWindow(buildMs, readyMs);
    const state = { lastBeautifiedImage: null } as never;
    const done = createBeautifyAndCopy(state)(new Uint8Array([1]), 1, 1);
    await vi.advanceTimersByTimeAsync(LATE_THUMBNAIL_MS + 20_000);
    await done;
    expect(shows()).toHaveLength(count);
    expect(shows()[0]).toEqual({ imageBase64: "PNG64", width: 80, height: 56 });
    // The last image went out once the page was listening.
    if (readyAt !== null) expect(shownAt[shownAt.length - 1]).toBeGreaterThanOrEqual(readyAt);
    expect(mock.listening("thumbnail-ready")).toBe(false);
    expect(mock.names()).toContain("hide_window");
  });

  it("hides the main window without waiting for a late page", async () => {
    thumbnailWindow(10, null);
    let finished = false;
    void createBeautifyAndCopy({ lastBeautifiedImage: null } as never)(new Uint8Array([1]), 1, 1).then(() => (finished = true));
    await vi.advanceTimersByTimeAsync(5_000);
    expect(finished).toBe(true);
    expect(mock.listening("thumbnail-ready")).toBe(true);
    await vi.advanceTimersByTimeAsync(LATE_THUMBNAIL_MS);
    expect(mock.listening("thumbnail-ready")).toBe(false);
  });
});

import { describe, expect, it } from "vitest";
import { DEFAULT_HOTKEYS, type HotkeyMap } from "../stores/settingsStore";
import { connectionMessage } from "./connectionTest";
import { gifMemoryEstimate, memoryLevel } from "./memoryEstimate";
import { insertAtCaret } from "./sections/FilenameTemplateSection";
import { conflictsOf, shortcutRowState, type RowContext } from "./shortcutRows";

describe("GIF memory line", () => {
  it.each([
    [20, 30, 600, 2100, "high", true],
    [10, 10, 100, 350, "low", false],
    [1, 1, 1, 4, "low", false],
  ])("%i fps for %i s: %i frames, %i MB", (fps, seconds, frames, mb, level, warn) => {
    expect(gifMemoryEstimate(fps, seconds)).toEqual({ frames, mb, level, warn });
  });

  it.each([
    [499, "low"],
    [500, "medium"],
    [1000, "medium"],
    [1001, "high"],
  ])("%i MB is %s", (mb, level) => {
    expect(memoryLevel(mb as number)).toBe(level);
  });
});

describe("shortcut rows", () => {
  const ctx = (hotkeys: Partial<HotkeyMap>, extra: Partial<RowContext> = {}): RowContext => ({
    hotkeys: { ...DEFAULT_HOTKEYS, ...hotkeys },
    recording: null,
    refusals: {},
    markupSupported: true,
    ...extra,
  });

  it("conflicts are judged by the shortcut the core registers", () => {
    const hotkeys = { ...DEFAULT_HOTKEYS, captureOcr: "Shift+Option+K", captureQuick: "" };
    expect(conflictsOf("capture", "Shift+Alt+K", hotkeys)).toEqual(["captureOcr"]);
    expect(conflictsOf("capture", "Alt+Shift+K", hotkeys)).toEqual(["captureOcr"]);
    // On this system CommandOrControl is Control.
    expect(conflictsOf("capture", "Control+Alt+2", hotkeys)).toEqual(["captureRegion"]);
    expect(conflictsOf("captureQuick", "", hotkeys)).toEqual([]);
    expect(conflictsOf("captureOcr", "Shift+Option+K", hotkeys)).toEqual([]);
  });

  it("the first matching state wins", () => {
    const clash = { capture: "Control+Shift+G" }; // the GIF row's default
    expect(shortcutRowState("capture", ctx(clash, { recording: "capture" })).state).toBe("recording");
    expect(shortcutRowState("captureMarkup", ctx({}, { markupSupported: false })).state).toBe("disabled");
    expect(shortcutRowState("capture", ctx(clash, { refusals: { capture: "Capture (Ctrl+Shift+G): taken" } })).state).toBe(
      "unavailable",
    );
    expect(shortcutRowState("capture", ctx(clash))).toEqual({ state: "conflicting", conflicts: ["captureGif"] });
    expect(shortcutRowState("save", ctx({}, { refusals: { capture: "x" } })).state).toBe("normal");
  });
});

describe("connection test texts", () => {
  it.each([
    [{ success: true, translatedText: "Xin chào" }, "success", '✓ Connected! "Hello" → "Xin chào"'],
    [{ success: true }, "success", "✓ Connected!"],
    [{ success: false, message: "Invalid API key" }, "error", "✗ Invalid API key"],
  ])("%j", (result, status, message) => {
    expect(connectionMessage(result)).toEqual({ status, message });
  });
});

describe("template variable insertion", () => {
  it.each([
    ["{name}_x", "{counter}", 6, 6, "{name}{counter}_x", 15],
    ["{name}_x", "{date}", 0, 6, "{date}_x", 6],
    ["a", "{time}", null, null, "a{time}", 7],
  ])("%s + %s", (value, text, start, end, next, caret) => {
    expect(insertAtCaret(value, text, start, end)).toEqual([next, caret]);
  });
});

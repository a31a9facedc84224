import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_HOTKEYS, type HotkeyMap } from "../stores/settings/defaults";
import { toTrayShortcutMap } from "./coreCommands";
import {
  getShortcutSyncErrors,
  printScreenCaptureAction,
  resetShortcutSyncForTests,
  shortcutSignature,
  syncShortcuts,
  type ShortcutSyncDeps,
} from "./shortcutSync";

function bridge(state: { hotkeys: HotkeyMap; printScreenEnabled: boolean }) {
  const calls: [string, unknown][] = [];
  const refusals: (readonly string[])[] = [];
  const deps: ShortcutSyncDeps = {
    getState: () => ({ ...state, setShortcutRefusals: (reply) => void refusals.push(reply) }),
    updateShortcuts: async (h) => (calls.push(["update_shortcuts", h]), []),
    updateTrayShortcuts: async (h) => void calls.push(["update_tray_shortcuts", toTrayShortcutMap(h)]),
    setPrintScreenEnabled: async (on) => void calls.push(["set_printscreen_enabled", on]),
  };
  return { deps, calls, refusals, state };
}

beforeEach(() => resetShortcutSyncForTests());
afterEach(() => vi.restoreAllMocks());

describe("syncShortcuts", () => {
  it("sends the default maps then the PrintScreen flag, in order, once", async () => {
    const b = bridge({ hotkeys: { ...DEFAULT_HOTKEYS }, printScreenEnabled: false });
    await syncShortcuts(b.deps);
    expect(b.calls).toEqual([
      ["update_shortcuts", DEFAULT_HOTKEYS],
      [
        "update_tray_shortcuts",
        {
          capture: "CommandOrControl+Option+1",
          capture_region: "CommandOrControl+Option+2",
          capture_window: "CommandOrControl+Option+3",
          capture_ocr: "CommandOrControl+Option+4",
          capture_quick: "CommandOrControl+Option+5",
          capture_beautify: "CommandOrControl+Option+6",
          capture_gif: "CommandOrControl+Shift+G",
          capture_scroll: "CommandOrControl+Shift+S",
          capture_translate: "CommandOrControl+Option+7",
          capture_markup: "CommandOrControl+Option+9",
        },
      ],
      ["set_printscreen_enabled", false],
    ]);
    await syncShortcuts(b.deps);
    expect(b.calls).toHaveLength(3);
  });

  it("ignores save and copy, and syncs again when a capture row changes", async () => {
    const b = bridge({ hotkeys: { ...DEFAULT_HOTKEYS }, printScreenEnabled: true });
    await syncShortcuts(b.deps);
    b.state.hotkeys = { ...b.state.hotkeys, save: "Alt+Shift+S", copy: "Alt+Shift+C" };
    await syncShortcuts(b.deps);
    expect(b.calls).toHaveLength(3);
    b.state.hotkeys = { ...b.state.hotkeys, captureMarkup: "" };
    await syncShortcuts(b.deps);
    expect(b.calls.slice(3).map(([n]) => n)).toEqual(["update_shortcuts", "update_tray_shortcuts", "set_printscreen_enabled"]);
    expect(b.calls.at(-1)).toEqual(["set_printscreen_enabled", true]);
  });

  it("does not queue a change that arrives while a sync runs", async () => {
    const b = bridge({ hotkeys: { ...DEFAULT_HOTKEYS }, printScreenEnabled: false });
    let release!: () => void;
    b.deps.updateShortcuts = (h) => {
      b.calls.push(["update_shortcuts", h]);
      return new Promise((resolve) => (release = () => resolve([])));
    };
    const first = syncShortcuts(b.deps);
    b.state.hotkeys = { ...b.state.hotkeys, capture: "Alt+Shift+1" };
    await syncShortcuts(b.deps);
    release();
    await first;
    expect(b.calls.filter(([n]) => n === "update_shortcuts")).toHaveLength(1);
  });

  it("keeps the core's refusals as the sync errors and hands them to the store", async () => {
    const b = bridge({ hotkeys: { ...DEFAULT_HOTKEYS }, printScreenEnabled: true });
    const reply = ["Capture (CommandOrControl+Option+1): already taken", "PrintScreen: Failed to register PrintScreen shortcut: taken"];
    b.deps.updateShortcuts = async () => reply;
    await syncShortcuts(b.deps);
    expect(getShortcutSyncErrors()).toEqual(reply);
    expect(b.refusals).toEqual([reply]);
  });

  it("tries again after a failed update, but not after a failed PrintScreen push", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const b = bridge({ hotkeys: { ...DEFAULT_HOTKEYS }, printScreenEnabled: true });
    b.deps.updateTrayShortcuts = () => Promise.reject("Tray icon not found");
    await syncShortcuts(b.deps);
    expect(error).toHaveBeenCalledWith("Failed to sync shortcuts:", "Tray icon not found");
    expect(getShortcutSyncErrors()).toEqual(["Tray icon not found"]);
    expect(b.calls.map(([n]) => n)).toEqual(["update_shortcuts"]);

    b.deps.updateTrayShortcuts = async () => {};
    b.deps.setPrintScreenEnabled = () => Promise.reject("Failed to register PrintScreen shortcut: taken");
    await syncShortcuts(b.deps);
    expect(error).toHaveBeenCalledWith("Failed to sync PrintScreen state:", "Failed to register PrintScreen shortcut: taken");
    const count = b.calls.length;
    await syncShortcuts(b.deps);
    expect(b.calls.length).toBe(count);
  });
});

describe("shortcutSignature", () => {
  it("joins the ten capture rows with empty texts for unset ones", () => {
    const { captureMarkup: _m, captureScroll: _s, ...older } = DEFAULT_HOTKEYS;
    expect(shortcutSignature(older).split("|")).toHaveLength(10);
    expect(shortcutSignature(older).endsWith("|CommandOrControl+Option+7|")).toBe(true);
  });
});

it.each([
  ["captureBeautify", "beautify"],
  ["captureRegion", "region"],
  ["captureWindow", "window"],
  ["capture", "screen"],
  ["somethingElse", "screen"],
  [undefined, "screen"],
])("a PrintScreen press with %s starts %s", (setting, action) => {
  expect(printScreenCaptureAction(setting)).toBe(action);
});

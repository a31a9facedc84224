import { afterEach, describe, expect, it, vi } from "vitest";
import v1 from "./settings/fixtures/v1.json";
import v6 from "./settings/fixtures/v6.json";
import v10 from "./settings/fixtures/v10.json";
import v15 from "./settings/fixtures/v15.json";
import { createSettingsStore, DEFAULT_AI_PROVIDER, DEFAULT_HOTKEYS, type SettingsCore } from "./settingsStore";

const KEY = "quorvane-settings";

function memoryStorage(initial?: unknown) {
  const items = new Map<string, string>();
  if (initial !== undefined) items.set(KEY, typeof initial === "string" ? initial : JSON.stringify(initial));
  const writes: string[] = [];
  return {
    writes,
    stored: () => JSON.parse(items.get(KEY) ?? "null"),
    storage: {
      getItem: (k: string) => items.get(k) ?? null,
      setItem: (k: string, v: string) => {
        writes.push(v);
        items.set(k, v);
      },
      removeItem: (k: string) => void items.delete(k),
    },
  };
}

function recordingCore(overrides: Partial<SettingsCore> = {}) {
  const calls: [string, unknown][] = [];
  const core: SettingsCore = {
    updateShortcuts: async (h) => (calls.push(["update_shortcuts", h]), []),
    updateTrayShortcuts: async (h) => void calls.push(["update_tray_shortcuts", h]),
    setPrintScreenEnabled: async (on) => void calls.push(["set_printscreen_enabled", on]),
    setStartMinimized: async (on) => void calls.push(["set_start_minimized", on]),
    saveApiKey: async (key, preset) => void calls.push(["save_api_key", `${preset}:${key}`]),
    readApiKey: async (preset) => (calls.push(["read_api_key", preset]), null),
    deleteApiKey: async (preset) => void calls.push(["delete_api_key", preset]),
    reportApiKeyFailure: (e) => void calls.push(["report_api_key_failure", e]),
    ...overrides,
  };
  return { core, calls, names: () => calls.map(([name]) => name) };
}

function load(initial?: unknown, core = recordingCore(), browserTag = "fr-FR") {
  const mem = memoryStorage(initial);
  const store = createSettingsStore({ storage: () => mem.storage, browserTag, core: core.core });
  return { store, mem, core };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => vi.restoreAllMocks());

describe("loading", () => {
  it("starts from the defaults with the browser language and writes nothing", () => {
    const { store, mem } = load(undefined, recordingCore(), "zh-TW");
    const s = store.getState();
    expect(s.hotkeys).toEqual(DEFAULT_HOTKEYS);
    expect(s.language).toBe("zh");
    expect(s.translationTargetLanguage).toBe("zh-Hans");
    expect(s.closeToTray).toBe(true);
    expect(s.theme).toBe("dark");
    expect(s.aiProvider).toEqual(DEFAULT_AI_PROVIDER);
    expect(mem.writes).toEqual([]);
  });

  it("keeps the defaults and writes nothing when the stored text is not JSON", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { store, mem } = load("{not json");
    expect(store.getState().toastDuration).toBe(5);
    expect(mem.writes).toEqual([]);
    store.getState().setTheme("light");
    expect(mem.stored().state.theme).toBe("light");
  });

  it("migrates a version 1 record through every step and writes it back once at version 16", () => {
    const { store, mem } = load(v1);
    const s = store.getState();
    expect(s).toMatchObject({
      closeToTray: false,
      startMinimized: true,
      theme: "light",
      captureDelay: 3,
      alwaysOnTop: false,
      autoCopyScreen: false,
      language: "fr",
      printScreenEnabled: false,
      printScreenAction: "capture",
      gifFps: 10,
      gifMaxSeconds: 10,
      translationTargetLanguage: "fr",
      translationProvider: "free",
      toastDuration: 5,
      fullscreenCaptureMode: "ask",
      regionSelectionMode: "quick",
      aiProvider: DEFAULT_AI_PROVIDER,
    });
    expect(s.hotkeys).toEqual({
      ...DEFAULT_HOTKEYS,
      capture: "CommandOrControl+Shift+1",
      captureRegion: "CommandOrControl+Shift+2",
      captureWindow: "CommandOrControl+Shift+3",
    });
    expect(mem.writes).toHaveLength(1);
    const written = mem.stored();
    expect(written.version).toBe(16);
    expect(written.state).not.toHaveProperty("deeplApiKey");
    expect(written.state.hotkeys.captureMarkup).toBe(DEFAULT_HOTKEYS.captureMarkup);
  });

  it.each([
    [
      "version 6",
      v6,
      {
        language: "de",
        printScreenEnabled: true,
        printScreenAction: "captureRegion",
        alwaysOnTop: true,
        autoCopyScreen: true,
        captureDelay: 0,
        gifFps: 10,
        translationProvider: "free",
      },
      { captureRegion: "Alt+Shift+R", captureGif: DEFAULT_HOTKEYS.captureGif },
    ],
    [
      "version 10",
      v10,
      { language: "ja", gifFps: 15, gifMaxSeconds: 20, translationTargetLanguage: "fr", translationProvider: "free" },
      { captureScroll: "Alt+Shift+S", captureTranslate: "CommandOrControl+Option+T", captureMarkup: DEFAULT_HOTKEYS.captureMarkup },
    ],
    [
      "version 15",
      v15,
      { toastDuration: 8, fullscreenCaptureMode: "primary", regionSelectionMode: "adjust", translationProvider: "ai" },
      { captureMarkup: DEFAULT_HOTKEYS.captureMarkup },
    ],
  ])("migrates a %s record", (_name, fixture, fields, hotkeys) => {
    const { store, mem } = load(fixture);
    expect(store.getState()).toMatchObject(fields);
    expect(store.getState().hotkeys).toMatchObject(hotkeys);
    expect(store.getState()).not.toHaveProperty("deeplApiKey");
    expect(mem.stored().version).toBe(16);
  });

  it("repairs a current record field by field without writing it", () => {
    const { store, mem } = load({
      state: {
        captureDelay: 4,
        toastDuration: 30,
        gifFps: "12",
        gifMaxSeconds: -3,
        language: "xx",
        translationTargetLanguage: "",
        translationProvider: "deepl",
        aiProvider: { preset: "ollama", baseUrl: "http://localhost:11434/v1", model: "qwen2.5:7b" },
        printScreenEnabled: null,
        hotkeys: { capture: "Alt+Shift+1" },
        theme: "light",
      },
      version: 16,
    });
    expect(store.getState()).toMatchObject({
      captureDelay: 0,
      toastDuration: 10,
      gifFps: 10,
      gifMaxSeconds: 1,
      language: "fr",
      translationTargetLanguage: "fr",
      translationProvider: "free",
      aiProvider: { preset: "ollama", apiKey: "", customSystemPrompt: "", model: "qwen2.5:7b" },
      printScreenEnabled: false,
      theme: "light",
    });
    expect(store.getState().hotkeys).toEqual({ ...DEFAULT_HOTKEYS, capture: "Alt+Shift+1" });
    expect(mem.writes).toEqual([]);
  });

  it("keeps an emptied Markup shortcut", () => {
    const { store } = load({ state: { hotkeys: { ...DEFAULT_HOTKEYS, captureMarkup: "" } }, version: 16 });
    expect(store.getState().hotkeys.captureMarkup).toBe("");
  });
});

describe("API key", () => {
  it("moves a key found in the record to the credential storage and out of the record", async () => {
    const core = recordingCore();
    const { store, mem } = load(v15, core);
    expect(store.getState().aiProvider.apiKey).toBe("gsk-legacy");
    expect(core.calls).toContainEqual(["save_api_key", "groq:gsk-legacy"]);
    expect(core.names()).not.toContain("read_api_key");
    expect(mem.stored().state.aiProvider.apiKey).toBe("");
  });

  it("reads the stored key into the state without writing the record", async () => {
    const core = recordingCore({ readApiKey: async () => "sk-kept" });
    const { store, mem } = load(undefined, core);
    expect(store.getState().aiProvider.apiKey).toBe("");
    await flush();
    expect(store.getState().aiProvider.apiKey).toBe("sk-kept");
    expect(mem.writes).toEqual([]);
  });

  it("saves a changed key, removes an emptied one and never writes it to local storage", async () => {
    const core = recordingCore();
    const { store, mem } = load(undefined, core);
    store.getState().setAiProvider({ apiKey: "sk-new", model: "gpt-4o" });
    expect(mem.stored().state.aiProvider).toMatchObject({ apiKey: "", model: "gpt-4o" });
    expect(JSON.stringify(mem.writes)).not.toContain("sk-new");
    store.getState().setAiProvider({ model: "gpt-4.1" });
    store.getState().setAiProvider({ apiKey: "" });
    expect(core.calls.filter(([n]) => n.endsWith("api_key"))).toEqual([
      ["read_api_key", "openai"],
      ["save_api_key", "openai:sk-new"],
      ["delete_api_key", "openai"],
    ]);
  });

  it("shows each preset's own key and saves a typed key under its preset", async () => {
    const keys: Record<string, string> = { groq: "gsk-1", lmstudio: "lm-2" };
    const core = recordingCore({ readApiKey: async (preset) => keys[preset] ?? null });
    const { store } = load(undefined, core);
    await flush();
    expect(store.getState().aiProvider.apiKey).toBe("");
    store.getState().setAiProvider({ preset: "groq", baseUrl: "https://api.groq.com/openai/v1", model: "llama" });
    expect(store.getState().aiProvider.apiKey).toBe("");
    await flush();
    expect(store.getState().aiProvider).toMatchObject({ preset: "groq", apiKey: "gsk-1", model: "llama" });
    store.getState().setAiProvider({ preset: "custom", baseUrl: "", model: "" });
    await flush();
    expect(store.getState().aiProvider.apiKey).toBe("");
    store.getState().setAiProvider({ apiKey: "c-3" });
    expect(core.calls).toContainEqual(["save_api_key", "custom:c-3"]);
    expect(core.names()).not.toContain("delete_api_key");
  });

  it("drops a preset's key that arrives after the user moved on", async () => {
    let answer: (key: string) => void = () => undefined;
    const core = recordingCore({ readApiKey: (preset) => (preset === "groq" ? new Promise((r) => (answer = r)) : Promise.resolve(null)) });
    const { store } = load(undefined, core);
    store.getState().setAiProvider({ preset: "groq" });
    store.getState().setAiProvider({ preset: "ollama" });
    answer("gsk-late");
    await flush();
    expect(store.getState().aiProvider).toMatchObject({ preset: "ollama", apiKey: "" });
  });

  it("tells the user when the key could not be saved and keeps it in memory", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const core = recordingCore({ saveApiKey: () => Promise.reject("No Secret Service is available: no bus") });
    const { store } = load(undefined, core);
    store.getState().setAiProvider({ apiKey: "sk-lost" });
    await flush();
    expect(core.calls).toContainEqual(["report_api_key_failure", "No Secret Service is available: no bus"]);
    expect(store.getState().aiProvider.apiKey).toBe("sk-lost");
  });
});

describe("setHotkey", () => {
  it.each([
    ["an invalid text", "capture", "F5", false],
    ["the word form of a key", "capture", "Ctrl+Minus", false],
    ["the symbol form of a key", "capture", "Ctrl+-", true],
    ["the text of another row", "captureRegion", DEFAULT_HOTKEYS.capture, false],
    ["a synonym of another row", "captureRegion", "Ctrl+Alt+1", false],
    ["another row's shortcut in other order and case", "captureOcr", "shift+ctrl+g", false],
    ["the save key's shortcut", "capture", "Control+S", false],
    ["its own shortcut in other words", "capture", "Ctrl+Alt+1", true],
  ])("%s", (_name, key, text, accepted) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { store } = load();
    const before = store.getState().hotkeys;
    expect(store.getState().setHotkey(key as "capture", text)).toBe(accepted);
    expect(store.getState().hotkeys[key as "capture"]).toBe(accepted ? text : before[key as "capture"]);
  });

  it("warns with the row that already uses the shortcut", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { store } = load();
    store.getState().setHotkey("captureRegion", DEFAULT_HOTKEYS.capture);
    expect(warn).toHaveBeenCalledWith(`Hotkey ${DEFAULT_HOTKEYS.capture} already used by capture`);
  });

  it("pushes capture rows to the core and keeps save and copy on the page", () => {
    const core = recordingCore();
    const { store, mem } = load(undefined, core);
    expect(store.getState().setHotkey("captureOcr", "")).toBe(true);
    const pushed = { ...DEFAULT_HOTKEYS, captureOcr: "" };
    expect(core.calls.slice(-2)).toEqual([
      ["update_shortcuts", pushed],
      ["update_tray_shortcuts", pushed],
    ]);
    expect(mem.stored().state.hotkeys.captureOcr).toBe("");
    const count = core.calls.length;
    expect(store.getState().setHotkey("save", "Ctrl+Shift+Q")).toBe(true);
    expect(core.calls.length).toBe(count);
  });

  it("puts back a shortcut the core refused and keeps the refusal for its row", async () => {
    const refusal = "Capture Region (Ctrl+Shift+F9): the key combination is taken by another program";
    const core = recordingCore();
    core.core.updateShortcuts = async (h) => {
      core.calls.push(["update_shortcuts", h]);
      return h.captureRegion === "Ctrl+Shift+F9" ? [refusal] : [];
    };
    const { store, mem } = load(undefined, core);
    expect(store.getState().setHotkey("captureRegion", "Ctrl+Shift+F9")).toBe(true);
    await flush();
    expect(store.getState().hotkeys.captureRegion).toBe(DEFAULT_HOTKEYS.captureRegion);
    expect(store.getState().shortcutRefusals).toEqual({ captureRegion: refusal });
    expect(mem.stored().state.hotkeys.captureRegion).toBe(DEFAULT_HOTKEYS.captureRegion);
    expect(core.calls.filter(([n]) => n === "update_shortcuts").at(-1)).toEqual(["update_shortcuts", DEFAULT_HOTKEYS]);
  });
});

describe("setters", () => {
  it("clamps numbers and pushes the core-side flags", () => {
    const core = recordingCore();
    const { store, mem } = load(undefined, core);
    const s = store.getState();
    s.setGifFps(Number.NaN);
    s.setGifMaxSeconds(99);
    s.setToastDuration(1);
    s.setPrintScreenEnabled(true);
    s.setStartMinimized(true);
    expect(store.getState()).toMatchObject({ gifFps: 10, gifMaxSeconds: 30, toastDuration: 2 });
    expect(core.calls.slice(-2)).toEqual([
      ["set_printscreen_enabled", true],
      ["set_start_minimized", true],
    ]);
    expect(mem.stored()).toMatchObject({ version: 16, state: { printScreenEnabled: true, startMinimized: true } });
  });

  it("resets every field and pushes the defaults in order", () => {
    const core = recordingCore();
    const { store } = load({ state: { theme: "light", startMinimized: true, hotkeys: { capture: "Alt+Shift+1" } }, version: 16 }, core);
    core.calls.length = 0;
    store.getState().resetToDefaults();
    expect(store.getState().theme).toBe("dark");
    expect(store.getState().hotkeys).toEqual(DEFAULT_HOTKEYS);
    const pushes = core.calls.filter(([n]) => !n.endsWith("api_key"));
    expect(pushes.map(([n]) => n)).toEqual(["set_printscreen_enabled", "update_shortcuts", "update_tray_shortcuts", "set_start_minimized"]);
    expect(pushes[0][1]).toBe(false);
    expect(pushes[3][1]).toBe(false);
    // Keys of every preset go, or they would come back at the next start.
    expect(core.calls.filter(([n]) => n === "delete_api_key")).toHaveLength(8);
  });

  it("warns at each change when local storage is unavailable and keeps working", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = createSettingsStore({ storage: () => null, browserTag: "en", core: recordingCore().core });
    store.getState().setTheme("system");
    store.getState().setTheme("light");
    expect(store.getState().theme).toBe("light");
    expect(warn).toHaveBeenCalledTimes(2);
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { formatHotkey, getOS, keyEventToHotkey } from "./hotkeys";

function press(code: string, key: string, mods: Partial<Record<"metaKey" | "ctrlKey" | "shiftKey" | "altKey", boolean>> = {}) {
  return { code, key, metaKey: false, ctrlKey: false, shiftKey: false, altKey: false, ...mods };
}

function onSystem(agent: string) {
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(agent);
}

afterEach(() => vi.restoreAllMocks());

describe("keyEventToHotkey", () => {
  it.each([
    ["all modifiers in their order", press("KeyA", "a", { ctrlKey: true, shiftKey: true, altKey: true, metaKey: true }), "Super+Control+Shift+Alt+A"],
    ["a keypad digit", press("Numpad5", "5", { ctrlKey: true }), "Control+5"],
    ["punctuation by code", press("Minus", "-", { ctrlKey: true }), "Control+-"],
    ["a backslash", press("Backslash", "\\", { altKey: true }), "Alt+\\"],
    ["F13 converts although the store refuses it", press("F13", "F13", { ctrlKey: true }), "Control+F13"],
    ["an unknown code falls back to a letter key value", press("IntlRo", "q", { shiftKey: true }), "Shift+Q"],
    ["Ctrl alone", press("ControlLeft", "Control", { ctrlKey: true }), null],
    ["Escape with Ctrl", press("Escape", "Escape", { ctrlKey: true }), null],
    ["a letter without modifiers", press("KeyA", "a"), null],
    ["PrintScreen", press("PrintScreen", "PrintScreen", { ctrlKey: true }), null],
    ["a keypad operator", press("NumpadAdd", "+", { ctrlKey: true }), null],
    ["an unknown code whose key is a modifier", press("Unidentified", "Meta", { metaKey: true }), null],
  ])("%s", (_name, event, expected) => {
    expect(keyEventToHotkey(event)).toBe(expected);
  });
});

describe("formatHotkey", () => {
  it.each([
    ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "CommandOrControl+Shift+g", {}, "Ctrl+Shift+G"],
    ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "CommandOrControl+Shift+g", { uppercaseLast: false }, "Ctrl+Shift+g"],
    ["Windows", "Mozilla/5.0 (Windows NT 10.0)", "CommandOrControl+Option+1", {}, "Ctrl+Alt+1"],
    ["Windows", "Mozilla/5.0 (Windows NT 10.0)", "Super + Meta + cmdorctrl + F5", { separator: " " }, "Win Cmd Ctrl F5"],
    ["macOS", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "CommandOrControl+Option+1", { useSymbols: true, separator: " " }, "⌘ ⌥ 1"],
    ["macOS", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "CommandOrControl+Option+Shift+Control+K", {}, "Cmd+Opt+Shift+⌃+K"],
    ["Linux", "Mozilla/5.0 (X11; Linux x86_64)", "Alt+constructor", {}, "Alt+CONSTRUCTOR"],
  ])("on %s: %s", (_os, agent, accelerator, options, expected) => {
    onSystem(agent);
    expect(formatHotkey(accelerator, options)).toBe(expected);
  });

  it("gives the empty text for no accelerator", () => {
    expect(formatHotkey("")).toBe("");
    expect(formatHotkey(undefined)).toBe("");
  });

  it("tells the systems apart by their user agent", () => {
    onSystem("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)");
    expect(getOS()).toBe("macos");
    onSystem("Mozilla/5.0 (X11; Linux x86_64)");
    expect(getOS()).toBe("linux");
    onSystem("Mozilla/5.0");
    expect(getOS()).toBe("unknown");
  });
});

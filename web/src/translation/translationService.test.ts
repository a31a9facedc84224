import { beforeEach, describe, expect, it } from "vitest";
import { installMockBridge, type MockBridge } from "../test/mockBridge";
import { useSettingsStore } from "../stores/settingsStore";
import { aiConfigFrom, classifyError, translationService } from "./translationService";
import { AI_PROVIDER_PRESETS, presetKey } from "./presets";
import { TARGET_LANGUAGES } from "./languages";

let mock: MockBridge;
beforeEach(() => {
  mock = installMockBridge("main");
  mock.on("translate_text", () => ({ success: true, translatedText: "Hola" }));
});

describe("classifyError", () => {
  it.each([
    ["TIMEOUT", "Translation timed out. Please try again."],
    ["AUTH_ERROR", "Invalid API key. Please check your configuration."],
    ["PARSE_ERROR", "Invalid response from AI server."],
    ["EMPTY_TEXT", "No text to translate."],
    ["NETWORK_ERROR", "Network error. Check your connection."],
  ])("%s has its catalogue text", (errorType, text) => {
    expect(classifyError({ errorType, error: "core text" })).toBe(text);
  });

  it("falls back to the core's text, then to the unknown text", () => {
    expect(classifyError({ errorType: "INVALID_INPUT", error: "Input text is empty" })).toBe("Input text is empty");
    expect(classifyError({ errorType: "Failed to create HTTP client", error: "Failed to create HTTP client: x" })).toBe(
      "Failed to create HTTP client: x",
    );
    expect(classifyError({ errorType: "toString", error: "" })).toBe("Translation failed. Please try again.");
    expect(classifyError({ errorType: null, error: null })).toBe("Translation failed. Please try again.");
  });
});

describe("aiConfig", () => {
  const ai = { baseUrl: "http://127.0.0.1:1/v1", apiKey: "k", model: "m", customSystemPrompt: "" };
  it("is built only for a complete AI configuration", () => {
    expect(aiConfigFrom("ai", ai)).toEqual({ baseUrl: ai.baseUrl, apiKey: "k", model: "m", systemPrompt: null });
    expect(aiConfigFrom("ai", { ...ai, customSystemPrompt: " " })?.systemPrompt).toBe(" ");
    expect(aiConfigFrom("ai", { ...ai, model: "" })).toBeNull();
    expect(aiConfigFrom("ai", { ...ai, baseUrl: "" })).toBeNull();
    expect(aiConfigFrom("free", ai)).toBeNull();
    expect(aiConfigFrom(null, ai)).toBeNull();
  });
});

describe("translate", () => {
  it("answers an empty text itself", async () => {
    expect(await translationService.translate(" \n\t", "en")).toEqual({
      success: false,
      error: "Empty text",
      errorType: "EMPTY_TEXT",
    });
    expect(mock.names()).not.toContain("translate_text");
  });

  it("sends the untrimmed text with the provider read at call time", async () => {
    useSettingsStore.setState({ translationProvider: "free" });
    await translationService.translate(" hi ", "zh-Hans");
    expect(mock.argsOf("translate_text")).toEqual({ text: " hi ", targetLang: "zh-Hans", provider: "free", aiConfig: null });

    useSettingsStore.setState({
      translationProvider: "ai",
      aiProvider: { preset: "ollama", baseUrl: "http://localhost:11434/v1", apiKey: "", model: "", customSystemPrompt: "" },
    });
    mock.calls.length = 0;
    await translationService.translate("hi", "en");
    expect(mock.argsOf("translate_text")).toMatchObject({ provider: "ai", aiConfig: null });

    useSettingsStore.setState({ translationProvider: null });
    mock.calls.length = 0;
    await translationService.translate("hi", "en");
    expect(mock.argsOf("translate_text")).toMatchObject({ provider: null });
  });
});

describe("tables", () => {
  it("keeps the languages and presets in their order", () => {
    expect(TARGET_LANGUAGES.map((l) => l.code).join(" ")).toBe(
      "en vi ja ko zh-Hans zh-Hant es fr de pt ru ar hi th id tr it nl pl uk",
    );
    expect(Object.keys(AI_PROVIDER_PRESETS).join(" ")).toBe("openai groq together openrouter deepseek ollama lmstudio custom");
    expect(presetKey("toString")).toBe("custom");
    expect(presetKey("groq")).toBe("groq");
  });
});

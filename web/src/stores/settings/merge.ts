// Lays a stored record over the current state and repairs what a hand-edited
// or older record can hold: wrong types, numbers out of range, unknown codes.
import { isLanguageCode } from "../../i18n/languages";
import {
  DEFAULT_AI_PROVIDER,
  DEFAULT_HOTKEYS,
  clampNumber,
  type AppSettings,
  type CaptureDelay,
  type DefaultsContext,
} from "./defaults";

type Record_ = Record<string, unknown>;

function isObject(value: unknown): value is Record_ {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function flag(value: unknown): boolean {
  return value === undefined || value === null ? false : (value as boolean);
}

const CAPTURE_DELAYS: readonly CaptureDelay[] = [0, 3, 5, 10];
const TRANSLATION_PROVIDERS: readonly unknown[] = ["free", "ai", null];

export function mergeSettings<S extends AppSettings>(stored: unknown, current: S, ctx: DefaultsContext): S {
  const s: Record_ = isObject(stored) ? stored : {};
  const next = { ...current, ...s } as S & Record_;

  if (isObject(stored)) {
    const storedHotkeys = isObject(s.hotkeys) ? s.hotkeys : {};
    const markup = storedHotkeys.captureMarkup;
    next.hotkeys = {
      ...current.hotkeys,
      ...storedHotkeys,
      captureMarkup:
        typeof markup === "string" ? markup : (current.hotkeys?.captureMarkup ?? DEFAULT_HOTKEYS.captureMarkup),
    } as AppSettings["hotkeys"];
  }

  next.autoCopyScreen = flag(s.autoCopyScreen);
  next.autoCopyRegion = flag(s.autoCopyRegion);
  next.autoCopyWindow = flag(s.autoCopyWindow);
  next.printScreenEnabled = flag(s.printScreenEnabled);
  next.printScreenAction = (s.printScreenAction ?? "capture") as AppSettings["printScreenAction"];
  next.captureDelay = CAPTURE_DELAYS.includes(s.captureDelay as CaptureDelay) ? (s.captureDelay as CaptureDelay) : 0;
  next.language = isLanguageCode(s.language) ? s.language : ctx.uiLanguage;
  next.toastDuration = clampNumber(s.toastDuration as number, 2, 10, 5);
  next.gifFps = clampNumber(s.gifFps as number, 1, 20, 10);
  next.gifMaxSeconds = clampNumber(s.gifMaxSeconds as number, 1, 30, 10);
  next.translationTargetLanguage =
    typeof s.translationTargetLanguage === "string" && s.translationTargetLanguage !== ""
      ? s.translationTargetLanguage
      : ctx.translationTarget;
  // A provider the store does not know would leave translation unusable.
  if ("translationProvider" in s) {
    next.translationProvider = TRANSLATION_PROVIDERS.includes(s.translationProvider)
      ? (s.translationProvider as AppSettings["translationProvider"])
      : "free";
  }
  next.aiProvider = isObject(s.aiProvider)
    ? ({ ...DEFAULT_AI_PROVIDER, ...s.aiProvider } as AppSettings["aiProvider"])
    : "aiProvider" in s
      ? { ...DEFAULT_AI_PROVIDER }
      : current.aiProvider;
  return next;
}

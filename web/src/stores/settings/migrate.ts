// Brings a record stored by an older version of the settings store up to the
// current shape, one numbered step at a time. Each step only adds or fixes the
// fields its version introduced; the merge that follows repairs the rest.
import { DEFAULT_AI_PROVIDER, DEFAULT_HOTKEYS, type DefaultsContext } from "./defaults";

export const SETTINGS_VERSION = 16;

type Record_ = Record<string, unknown>;

function isObject(value: unknown): value is Record_ {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function orDefault<T>(value: unknown, fallback: T): unknown {
  return value === undefined || value === null ? fallback : value;
}

/** The default map with the stored one laid over it; then the named keys fall back to their defaults. */
function withHotkeys(state: Record_, keys: readonly (keyof typeof DEFAULT_HOTKEYS)[]): Record_ {
  const stored = isObject(state.hotkeys) ? state.hotkeys : {};
  const hotkeys: Record_ = { ...DEFAULT_HOTKEYS, ...stored };
  for (const key of keys) hotkeys[key] = orDefault(stored[key], DEFAULT_HOTKEYS[key]);
  return { ...state, hotkeys };
}

interface Step {
  /** The first version that has the step's fields. */
  to: number;
  apply: (state: Record_, ctx: DefaultsContext) => Record_;
}

const STEPS: readonly Step[] = [
  { to: 2, apply: (s) => ({ ...s, alwaysOnTop: false }) },
  { to: 3, apply: (s) => ({ ...s, autoCopyScreen: false, autoCopyRegion: false, autoCopyWindow: false }) },
  { to: 4, apply: (s, ctx) => ({ ...s, language: ctx.uiLanguage }) },
  { to: 5, apply: (s) => ({ ...s, printScreenEnabled: false, printScreenAction: "capture" }) },
  { to: 6, apply: (s) => ({ ...s, captureDelay: orDefault(s.captureDelay, 0) }) },
  { to: 7, apply: (s) => withHotkeys(s, ["captureGif", "captureScroll"]) },
  { to: 8, apply: (s) => ({ ...s, gifFps: 10, gifMaxSeconds: 10 }) },
  { to: 9, apply: (s) => withHotkeys(s, ["captureTranslate", "captureScroll"]) },
  {
    to: 10,
    apply: (s, ctx) => ({ ...s, translationTargetLanguage: orDefault(s.translationTargetLanguage, ctx.translationTarget) }),
  },
  {
    to: 11,
    apply: (s) => {
      const { deeplApiKey: _dropped, ...rest } = s;
      return { ...rest, translationProvider: null, aiProvider: { ...DEFAULT_AI_PROVIDER } };
    },
  },
  { to: 12, apply: (s) => ({ ...s, translationProvider: orDefault(s.translationProvider, "free") }) },
  {
    to: 13,
    apply: (s, ctx) => {
      const target = s.translationTargetLanguage;
      return typeof target === "string" && target !== "" ? s : { ...s, translationTargetLanguage: ctx.translationTarget };
    },
  },
  { to: 14, apply: (s) => ({ ...s, toastDuration: 5 }) },
  {
    to: 15,
    apply: (s) => ({
      ...s,
      fullscreenCaptureMode: orDefault(s.fullscreenCaptureMode, "ask"),
      regionSelectionMode: orDefault(s.regionSelectionMode, "quick"),
    }),
  },
  { to: 16, apply: (s) => withHotkeys(s, ["captureMarkup"]) },
];

/** Runs every step above `version` in order. A state that is no object is passed on as it is. */
export function migrateSettings(state: unknown, version: number, ctx: DefaultsContext): unknown {
  if (!isObject(state)) return state;
  let current: Record_ = state;
  for (const step of STEPS) {
    if (version < step.to) current = step.apply(current, ctx);
  }
  return current;
}

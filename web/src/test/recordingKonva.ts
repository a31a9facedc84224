// Konva on jsdom, which has no 2D context: every canvas gets one that records
// the calls made on it, and Konva's frames run when the test says so.
import { afterEach, beforeEach, vi } from "vitest";
import Konva from "konva";

type Canvas = { _canvas: HTMLCanvasElement };

export function useRecordingKonva() {
  const calls = new Map<HTMLCanvasElement, string[]>();
  let frames: Array<() => void> = [];

  const recordingContext = (canvas: HTMLCanvasElement): CanvasRenderingContext2D => {
    const log: string[] = [];
    calls.set(canvas, log);
    const target: Record<string | symbol, unknown> = {};
    return new Proxy(target, {
      get: (t, key) => (key in t ? t[key] : () => (log.push(String(key)), key === "measureText" ? { width: 0 } : undefined)),
      set: (t, key, value) => ((t[key] = value), true),
    }) as unknown as CanvasRenderingContext2D;
  };

  beforeEach(() => {
    frames = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      return recordingContext(this);
    } as never);
    vi.spyOn(Konva.Util, "requestAnimFrame").mockImplementation((f: Function) => {
      frames.push(f as () => void);
    });
  });
  afterEach(() => {
    Konva.stages.slice().forEach((s) => s.destroy());
    calls.clear();
    vi.restoreAllMocks();
  });

  const nextFrame = () => {
    const due = frames;
    frames = [];
    due.forEach((f) => f());
  };
  return {
    /** The calls made on a canvas, its pixel-ratio scaling left out. */
    used: (canvas: Canvas) => (calls.get(canvas._canvas) ?? []).filter((c) => c !== "scale"),
    nextFrame,
    settle: () => {
      while (frames.length) nextFrame();
    },
    pendingFrames: () => frames.length,
  };
}

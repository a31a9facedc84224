import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import Konva from "konva";
import { LeanKonvaLayer } from "./LeanLayer";

// Konva's build for the browser: its Node build wants the native canvas package.
vi.mock("konva", async () => ({ default: (await vi.importActual<{ default: typeof Konva }>("konva/lib/index.js")).default }));

// jsdom has no 2D context: each canvas gets one that records what is done to it.
const calls = new Map<HTMLCanvasElement, string[]>();
function recordingContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const log: string[] = [];
  calls.set(canvas, log);
  const target: Record<string | symbol, unknown> = {};
  return new Proxy(target, {
    get: (t, key) => (key in t ? t[key] : () => (log.push(String(key)), key === "measureText" ? { width: 0 } : undefined)),
    set: (t, key, value) => ((t[key] = value), true),
  }) as unknown as CanvasRenderingContext2D;
}

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    return recordingContext(this);
  } as never);
});
afterEach(() => {
  Konva.stages.slice().forEach((s) => s.destroy());
  calls.clear();
  vi.restoreAllMocks();
});

// Frames run when the test says so.
let frames: Array<() => void> = [];
const nextFrame = () => {
  const due = frames;
  frames = [];
  due.forEach((f) => f());
};
beforeEach(() => {
  frames = [];
  vi.spyOn(Konva.Util, "requestAnimFrame").mockImplementation((f: Function) => {
    frames.push(f as () => void);
  });
});

const used = (canvas: { _canvas: HTMLCanvasElement }) => (calls.get(canvas._canvas) ?? []).filter((c) => c !== "scale");
const clears = (canvas: { _canvas: HTMLCanvasElement }) => used(canvas).filter((c) => c === "clearRect").length;

function drawnLayer(listening: boolean) {
  const container = document.createElement("div");
  const stage = new Konva.Stage({ container, width: 400, height: 300 });
  const layer = new LeanKonvaLayer({ listening });
  layer.add(new Konva.Rect({ width: 50, height: 40, fill: "red" }));
  stage.add(layer);
  nextFrame();
  layer.draw();
  return { stage, layer, scene: () => used(layer.getCanvas()), hit: () => used(layer.getHitCanvas()) };
}

describe("LeanKonvaLayer", () => {
  it("leaves the hit canvas untouched while it does not listen, and draws it once it does", () => {
    const { layer, scene, hit } = drawnLayer(false);
    expect(scene()).toContain("clearRect");
    expect(hit()).toEqual([]);
    layer.listening(true);
    layer.draw();
    expect(hit()).toContain("fill");
  });

  it("draws the hit graph of a listening layer as a plain layer does", () => {
    const { hit } = drawnLayer(true);
    expect(hit()).toContain("clearRect");
    expect(hit()).toContain("fill");
  });

  it("draws a freshly sized canvas in the frame, without clearing it", () => {
    const container = document.createElement("div");
    const stage = new Konva.Stage({ container, width: 400, height: 300 });
    const layer = new LeanKonvaLayer();
    stage.add(layer);
    layer.add(new Konva.Rect({ width: 50, height: 40, fill: "red" }));
    layer.draw();
    expect(used(layer.getCanvas())).toEqual([]);
    const settle = () => {
      while (frames.length) nextFrame();
    };
    // Every draw fills the rectangle once; all but the first onto an empty canvas clear it.
    const fills = (canvas: { _canvas: HTMLCanvasElement }) => used(canvas).filter((c) => c === "fill").length;
    settle();
    expect(fills(layer.getCanvas())).toBeGreaterThan(0);
    expect(clears(layer.getCanvas())).toBe(fills(layer.getCanvas()) - 1);
    expect(clears(layer.getHitCanvas())).toBe(fills(layer.getHitCanvas()) - 1);
    layer.draw();
    expect(clears(layer.getCanvas())).toBe(fills(layer.getCanvas()) - 1);
    // A resize empties the canvases again: the stage's redraw after it does not clear.
    const before = clears(layer.getCanvas());
    stage.size({ width: 500, height: 300 });
    settle();
    expect(clears(layer.getCanvas())).toBe(before);
    layer.draw();
    expect(clears(layer.getCanvas())).toBe(before + 1);
  });

  it("does not draw a layer removed before its frame", () => {
    const container = document.createElement("div");
    const stage = new Konva.Stage({ container, width: 400, height: 300 });
    const layer = new LeanKonvaLayer();
    layer.add(new Konva.Rect({ width: 50, height: 40, fill: "red" }));
    stage.add(layer);
    layer.remove();
    nextFrame();
    expect(used(layer.getCanvas())).toEqual([]);
  });
});

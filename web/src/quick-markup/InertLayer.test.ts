import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import Konva from "konva";
import { InertKonvaLayer } from "./InertLayer";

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

function drawnLayer(listening: boolean) {
  const container = document.createElement("div");
  const stage = new Konva.Stage({ container, width: 400, height: 300 });
  const layer = new InertKonvaLayer({ listening });
  layer.add(new Konva.Rect({ width: 50, height: 40, fill: "red" }));
  stage.add(layer);
  layer.draw();
  const used = (canvas: { _canvas: HTMLCanvasElement }) => (calls.get(canvas._canvas) ?? []).filter((c) => c !== "scale");
  return { layer, scene: () => used(layer.getCanvas()), hit: () => used(layer.getHitCanvas()) };
}

describe("InertKonvaLayer", () => {
  it("leaves the hit canvas untouched while it does not listen, and draws it once it does", () => {
    const { layer, scene, hit } = drawnLayer(false);
    expect(scene()).toContain("clearRect");
    expect(hit()).toEqual([]);
    layer.listening(true);
    layer.draw();
    expect(hit()).toContain("clearRect");
    expect(hit()).toContain("fill");
  });

  it("draws the hit graph of a listening layer as a plain layer does", () => {
    const { hit } = drawnLayer(true);
    expect(hit()).toContain("clearRect");
    expect(hit()).toContain("fill");
  });
});

import { describe, expect, it, vi } from "vitest";
import Konva from "konva";
import { useRecordingKonva } from "../test/recordingKonva";
import { holdLayerDraws } from "./layerDrawHold";
import { LeanKonvaLayer } from "./LeanLayer";

// Konva's build for the browser: its Node build wants the native canvas package.
vi.mock("konva", async () => ({ default: (await vi.importActual<{ default: typeof Konva }>("konva/lib/index.js")).default }));

const { used, nextFrame, settle, pendingFrames } = useRecordingKonva();
const clears = (canvas: { _canvas: HTMLCanvasElement }) => used(canvas).filter((c) => c === "clearRect").length;
const fills = (canvas: { _canvas: HTMLCanvasElement }) => used(canvas).filter((c) => c === "fill").length;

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
    // Every draw fills the rectangle once; all but the first onto an empty canvas clear it.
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

  it("holds redraws until the last hold is released, and skips a layer removed meanwhile", () => {
    const { stage, layer } = drawnLayer(true);
    const other = new LeanKonvaLayer();
    other.add(new Konva.Rect({ width: 5, height: 5, fill: "blue" }));
    stage.add(other);
    settle();
    const before = [fills(layer.getCanvas()), fills(other.getCanvas())];
    const first = holdLayerDraws();
    const second = holdLayerDraws();
    layer.batchDraw();
    other.batchDraw();
    other.remove();
    expect(pendingFrames()).toBe(0);
    first();
    first();
    expect(pendingFrames()).toBe(0);
    second();
    settle();
    expect([fills(layer.getCanvas()), fills(other.getCanvas())]).toEqual([before[0] + 1, before[1]]);
    // Released, a redraw is asked for the frame again.
    layer.batchDraw();
    expect(pendingFrames()).toBe(1);
  });
});

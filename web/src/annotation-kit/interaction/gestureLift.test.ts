import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import Konva from "konva";
import { attachGestureLift, liftForGesture } from "./gestureLift";

// Konva's build for the browser: its Node build wants the native canvas package.
vi.mock("konva", async () => ({ default: (await vi.importActual<{ default: typeof Konva }>("konva/lib/index.js")).default }));

// jsdom has no 2D context; these checks are about where nodes sit, not pixels.
function quietContext(): CanvasRenderingContext2D {
  const target: Record<string | symbol, unknown> = {};
  return new Proxy(target, {
    get: (t, key) => (key in t ? t[key] : key === "measureText" ? () => ({ width: 0 }) : () => undefined),
    set: (t, key, value) => ((t[key] = value), true),
  }) as unknown as CanvasRenderingContext2D;
}

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation((() => quietContext()) as never);
});
afterEach(() => {
  Konva.stages.slice().forEach((s) => s.destroy());
});

function scene() {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const stage = new Konva.Stage({ container, width: 400, height: 300 });
  const under = new Konva.Layer({ name: "under" });
  const base = new Konva.Layer({ name: "annotations", x: 30, y: 20 });
  const over = new Konva.Layer({ name: "over" });
  stage.add(under, base, over);
  const root = new Konva.Group({ clipX: 0, clipY: 0, clipWidth: 300, clipHeight: 200 });
  base.add(root);
  const nodes = ["a", "b", "c", "d"].map((id, i) => new Konva.Rect({ id, x: 10 * i, y: 5, width: 20, height: 20, draggable: true }));
  const callout = new Konva.Group({ id: "e", draggable: true });
  callout.add(new Konva.Rect({ id: "e", name: "callout-bubble", width: 40, height: 20 }));
  const frame = new Konva.Transformer();
  root.add(...nodes, callout, frame);
  return { stage, base, root, frame, byId: (id: string) => stage.findOne(`#${id}`)! };
}

const ids = (c: Konva.Container) => c.getChildren().map((n) => n.id() || n.getClassName());
const layerNames = (s: Konva.Stage) => s.getLayers().map((l) => l.name());

describe("lifting an annotation for a gesture", () => {
  it.each([
    // the frame is on "b" in every row
    ["the first", "a", [], [["a"], ["b", "c", "d", "e", "Transformer"]]],
    ["the framed one", "b", ["a"], [["b"], ["c", "d", "e"], ["Transformer"]]],
    ["the topmost", "e", ["a", "b", "c", "d"], [["e"], ["Transformer"]]],
  ])("%s: it alone redraws, the ones above on a still layer, its frame over them; all back in order after", async (_, id, stays, lifted) => {
    const { stage, base, root, frame } = scene();
    // the callout's bubble lifts its whole group
    const moved = id === "e" ? (root.findOne("#e") as Konva.Group).getChildren()[0] : root.findOne(`#${id}`)!;
    frame.nodes([root.findOne("#b")!]);
    const lift = liftForGesture(root, moved)!;
    const tiers = stage.getLayers().filter((l) => l.name() === "gesture-lift-layer");
    expect(layerNames(stage)).toEqual(["under", "annotations", ...tiers.map(() => "gesture-lift-layer"), "over"]);
    const content = tiers.map((l) => (l.getChildren()[0] as Konva.Group).getChildren().map((n) => n.id() || n.getClassName()));
    expect(content).toEqual(lifted);
    expect(ids(root)).toEqual(stays);
    // an annotation layer left empty is out of the page meanwhile
    expect(base.visible()).toBe(stays.length > 0);
    // placed exactly as under the annotation layer's group, only the moved one listening
    const twin = tiers[0].getChildren()[0] as Konva.Group;
    expect([tiers[0].x(), tiers[0].y(), twin.clipWidth(), twin.clipHeight()]).toEqual([30, 20, 300, 200]);
    expect(tiers.map((l) => l.listening())).toEqual(tiers.map((_, k) => k === 0));

    lift.restore();
    lift.restore();
    expect(ids(root)).toEqual(["a", "b", "c", "d", "e", "Transformer"]);
    expect(base.visible()).toBe(true);
    // the extra layers go in the frame that draws the annotations again
    await vi.waitFor(() => expect(layerNames(stage)).toEqual(["under", "annotations", "over"]));
    expect(base.getChildren()).toEqual([root]);
  });

  it("keeps the moving layers' canvases to what they draw, where it shows, and the still one at the stage's size", () => {
    const { stage, root, frame, byId } = scene();
    frame.nodes([byId("b")]);
    liftForGesture(root, byId("b"));
    const [moving, still] = stage.getLayers().filter((l) => l.name() === "gesture-lift-layer");
    const placed = () => {
      moving.draw();
      const c = moving.getCanvas()._canvas;
      return [c.style.transform, c.width, c.height];
    };
    // "b" covers 40..60 x 25..45 on the stage (its layer at 30, 20), with 4 pixels of margin; sizes grow in steps of 64
    expect(placed()).toEqual(["translate(36px, 21px)", 64, 64]);
    (byId("b") as Konva.Rect).size({ width: 90, height: 10 });
    expect(placed()).toEqual(["translate(36px, 21px)", 128, 64]);
    // past the stage's right edge it is cut there, and the canvas shrinks back
    byId("b").position({ x: 360, y: 260 });
    expect(placed()).toEqual(["translate(386px, 276px)", 64, 64]);
    still.draw();
    expect([still.getCanvas()._canvas.width, still.getCanvas()._canvas.height]).toEqual([400, 300]);
  });

  it("draws an annotation dragged as a whole from a bitmap for the drag, unless it redraws itself as it moves", () => {
    const { root, frame, byId } = scene();
    const detach = attachGestureLift(root);
    frame.nodes([byId("b")]); // the frame's own listener does not count
    byId("c").on("dragmove", () => {});
    for (const [id, bitmap] of [["b", true], ["c", false]] as const) {
      byId(id).startDrag();
      expect([id, byId(id).isCached()]).toEqual([id, bitmap]);
      byId(id).stopDrag();
      frame.stopDrag(); // it was carried along
      expect([id, byId(id).isCached()]).toEqual([id, false]);
    }
    detach();
  });

  it("skips what was taken away during the gesture and refuses nodes outside the annotations", () => {
    const { stage, root, byId } = scene();
    const lift = liftForGesture(root, byId("b"))!;
    byId("c").destroy();
    lift.restore();
    expect(ids(root)).toEqual(["a", "b", "d", "e", "Transformer"]);
    expect(liftForGesture(root, stage.findOne(".over") ?? new Konva.Rect())).toBeNull();
  });

  it("follows drags that reach the stage and ends with Konva's drag end or the button's release", () => {
    const { stage, root, byId } = scene();
    const detach = attachGestureLift(root);
    byId("d").fire("dragstart", { type: "dragstart", target: byId("d") }, true);
    expect(ids(root)).toEqual(["a", "b", "c"]);
    byId("d").fire("dragend", { type: "dragend", target: byId("d") }, true);
    expect(ids(root)).toEqual(["a", "b", "c", "d", "e", "Transformer"]);

    byId("a").fire("dragstart", { type: "dragstart", target: byId("a") }, true);
    expect(ids(root)).toEqual([]);
    window.dispatchEvent(new MouseEvent("mouseup"));
    expect(ids(root)).toEqual(["a", "b", "c", "d", "e", "Transformer"]);

    stage.fire("dragstart", { type: "dragstart", target: stage }, true); // panning lifts nothing
    expect(ids(root)).toHaveLength(6);
    detach();
    byId("a").fire("dragstart", { type: "dragstart", target: byId("a") }, true);
    expect(ids(root)).toHaveLength(6);
  });
});

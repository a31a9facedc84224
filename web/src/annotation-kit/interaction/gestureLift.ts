// Konva redraws a node's whole layer on every pointer move of a drag or a
// resize, and with many shadowed texts and callouts one such redraw takes far
// longer than a frame. For the length of the gesture the moved annotation
// goes to a layer of its own, the annotations above it to a second layer that
// is drawn once, and the selection frame to a third, each stacked right over
// the annotation layer: a frame then redraws only the moved node and its
// frame, and the stacking on screen stays as it was. The nodes stay the same
// nodes, so a change to any of them during the gesture redraws the layer it
// is on. When the gesture ends every node goes back to its place and the
// annotation layer is drawn once, exactly as without the lift.
//
// A full-window canvas redrawn on every frame is costly even when it holds
// one small node: the whole canvas is cleared, handed to the compositor and
// blended again (on a software GL or on the CPU alike). So the layers that
// change during the gesture keep a canvas only as large as what they draw,
// placed where it shows.
import Konva from "konva";

export interface Lift {
  /** Puts every lifted node back in its order and removes the extra layers. Safe to call twice. */
  restore(): void;
}

const FRAME_CLASS = "Transformer";

/** The child of `root` that holds `node`, or null when `node` is not under `root`. */
function childOf(root: Konva.Container, node: Konva.Node): Konva.Node | null {
  let n: Konva.Node | null = node;
  while (n && n.getParent() !== root) n = n.getParent();
  return n;
}

/** A layer over `base` whose group places children exactly as `root` does. */
function twinLayer(base: Konva.Layer, root: Konva.Container, listening: boolean) {
  const layer = new Konva.Layer({
    name: "gesture-lift-layer",
    listening,
    x: base.x(),
    y: base.y(),
    scaleX: base.scaleX(),
    scaleY: base.scaleY(),
    rotation: base.rotation(),
    offsetX: base.offsetX(),
    offsetY: base.offsetY(),
  });
  const placed = root.getAbsoluteTransform(base).decompose();
  const group = new Konva.Group({
    ...placed,
    opacity: root.getAbsoluteOpacity(),
    clipX: root.clipX(),
    clipY: root.clipY(),
    clipWidth: root.clipWidth(),
    clipHeight: root.clipHeight(),
  });
  // a clip drawn by a function is drawn by the same function
  if (root.clipFunc()) group.clipFunc(root.clipFunc());
  layer.add(group);
  return { layer, group };
}

/** Room around a layer's content for antialiasing and glyphs past their box, in screen pixels. */
const MARGIN = 4;
/** Canvas sizes grow in steps, so a node that grows while it is resized does not reallocate on every frame. */
const STEP = 64;

/**
 * Draws `layer` into a canvas just covering its content: before each of its
 * own draws the canvas is sized to the content's box on the stage and moved
 * there, and its drawing is shifted by as much. Konva's coordinates stay
 * those of the whole stage; only the pixels outside the box are not kept.
 */
function drawOnlyItsBox(layer: Konva.Layer, stage: Konva.Stage): void {
  const canvas = layer.getCanvas();
  const element = canvas._canvas;
  const draw = layer.drawScene.bind(layer);
  layer.drawScene = (target, top, buffer) => {
    // a draw into another canvas (an export, a cache) is not this layer's picture
    if (!target) place();
    return draw(target, top, buffer);
  };
  const place = () => {
    const r = layer.getClientRect();
    const x0 = Math.max(0, Math.floor(r.x) - MARGIN);
    const y0 = Math.max(0, Math.floor(r.y) - MARGIN);
    const x1 = Math.min(stage.width(), Math.ceil(r.x + r.width) + MARGIN);
    const y1 = Math.min(stage.height(), Math.ceil(r.y + r.height) + MARGIN);
    const w = Math.max(1, x1 - x0);
    const h = Math.max(1, y1 - y0);
    const ratio = canvas.getPixelRatio();
    const have = { w: canvas.getWidth() / ratio, h: canvas.getHeight() / ratio };
    if (w > have.w || h > have.h || 4 * w * h < have.w * have.h) canvas.setSize(Math.ceil(w / STEP) * STEP, Math.ceil(h / STEP) * STEP);
    element.style.transform = `translate(${x0}px, ${y0}px)`;
    const context = canvas.getContext()._context;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, element.width, element.height);
    context.setTransform(ratio, 0, 0, ratio, -x0 * ratio, -y0 * ratio);
  };
}

/** Draws `node` from a bitmap of it at the stage's resolution, until its `clearCache()`. */
export function drawFromBitmap(node: Konva.Node): void {
  if (node.isVisible()) node.cache({ pixelRatio: Math.max(1, Math.abs(node.getAbsoluteScale().x) * Konva.pixelRatio) });
}

/**
 * Lifts the annotation holding `moved` and everything above it, selection
 * frames included, out of `root`'s layer. Null when `moved` is not an
 * annotation under `root` or `root` is not on a stage.
 */
export function liftForGesture(root: Konva.Container, moved: Konva.Node): Lift | null {
  const base = root.getLayer();
  const stage = root.getStage();
  const top = childOf(root, moved);
  if (!base || !stage || !top || top.getClassName() === FRAME_CLASS) return null;
  const children = root.getChildren().slice();
  const at = children.indexOf(top);
  const above = children.slice(at + 1);
  // a frame around the moved annotation moves with it; any other frame stays still
  const follows = (n: Konva.Node) =>
    n.getClassName() === FRAME_CLASS && (n as Konva.Transformer).nodes().some((m) => childOf(root, m) === top);
  // The still tier is drawn once: it keeps the stage's size. The others are
  // drawn on every move.
  const tiers = [
    { nodes: [top], listening: true, changes: true },
    { nodes: above.filter((n) => !follows(n)), listening: false, changes: false },
    { nodes: above.filter(follows), listening: false, changes: true },
  ].filter((t) => t.nodes.length > 0);
  const lifted = [top, ...above];
  const before = at > 0 ? children[at - 1] : null;

  const layers = tiers.map((tier, k) => {
    const { layer, group } = twinLayer(base, root, tier.listening);
    // Konva warns past five layers; these few live only as long as the gesture.
    const warn = Konva.showWarnings;
    Konva.showWarnings = false;
    stage.add(layer);
    Konva.showWarnings = warn;
    layer.setZIndex(base.getZIndex() + 1 + k);
    tier.nodes.forEach((n) => n.moveTo(group));
    if (tier.changes) drawOnlyItsBox(layer, stage);
    return layer;
  });
  // Dragged as a whole, an annotation looks the same all the way: it is drawn
  // once into a bitmap and each frame only places that (shadows and texts
  // are costly to draw again). Not one that draws itself anew as it moves.
  // (A selection frame's own listener only carries the frame along.)
  const redrawsAsItMoves = (top.eventListeners.dragmove ?? []).some((l) => !l.name.startsWith("tr-konva"));
  const asBitmap = moved === top && top.isDragging() && !top.isCached() && !redrawsAsItMoves;
  if (asBitmap) drawFromBitmap(top);
  // Left with nothing to draw (the bottom annotation lifted), the annotation
  // layer's canvas is taken out of the page for the gesture: one full-window
  // canvas fewer to blend on every frame.
  const emptied = base.visible() && !base.find("Shape").some((n) => n.isVisible());
  if (emptied) base.visible(false);
  // Konva draws every layer asked for in one animation frame, so no frame
  // shows a node twice or not at all.
  base.batchDraw();
  layers.forEach((layer) => layer.batchDraw());

  let done = false;
  return {
    restore() {
      if (done) return;
      done = true;
      if (asBitmap) top.clearCache();
      if (emptied) base.visible(true);
      const rooted = !!root.getStage();
      if (rooted) {
        let index = before && before.getParent() === root ? before.getZIndex() + 1 : 0;
        for (const n of lifted) {
          if (!n.getParent()) continue; // taken away during the gesture
          n.moveTo(root);
          n.setZIndex(index++);
        }
        base.batchDraw();
      }
      // in the frame that draws the annotation layer with them again, after it
      Konva.Util.requestAnimFrame(() => layers.forEach((layer) => layer.destroy()));
    },
  };
}

/**
 * Lifts an annotation for each drag of it and each resize through a
 * selection frame under `root`. Answers the function that detaches it.
 */
export function attachGestureLift(root: Konva.Container): () => void {
  const stage = root.getStage();
  if (!stage) return () => {};
  let lift: Lift | null = null;
  const end = () => {
    lift?.restore();
    lift = null;
    window.removeEventListener("mouseup", end);
    window.removeEventListener("touchend", end);
  };
  const begin = (node: Konva.Node | undefined) => {
    if (lift || !node) return;
    lift = liftForGesture(root, node);
    // Konva has ended its drag by the time these reach the window; also covers
    // a node taken away mid-drag, which never reports its end.
    if (lift) {
      window.addEventListener("mouseup", end);
      window.addEventListener("touchend", end);
    }
  };
  const onDragStart = (e: Konva.KonvaEventObject<DragEvent>) => {
    if (e.target !== stage) begin(e.target);
  };
  // A frame's resize is told to the frame and its nodes only; it does not bubble.
  const watched = (root.find(FRAME_CLASS) as Konva.Transformer[]).map((tr) => {
    const start = () => begin(tr.nodes()[0]);
    tr.on("transformstart", start);
    tr.on("transformend", end);
    return () => {
      tr.off("transformstart", start);
      tr.off("transformend", end);
    };
  });
  stage.on("dragstart", onDragStart);
  stage.on("dragend", end);
  return () => {
    end();
    stage.off("dragstart", onDragStart);
    stage.off("dragend", end);
    watched.forEach((off) => off());
  };
}

// Layers that skip canvas-sized passes nothing needs. The first pass over a
// screen-sized canvas writes 8 MB of fresh memory (22-35 ms here), and Konva
// makes two per layer before anything shows:
// - a layer that never takes pointer input draws no hit graph: Konva clears a
//   layer's hit canvas on every draw, listening or not, and the stage asks only
//   listening layers what is under the pointer;
// - a canvas that nothing has drawn on since it was sized is not cleared:
//   sizing a canvas empties it already;
// - the first draw asked for onto such a canvas waits for the next frame, so
//   the nodes still being added in the same task are drawn in one pass
//   instead of a draw now and a clearing redraw in the frame;
// - while a copy or save renders its picture, redraws wait (layerDrawHold).
import Konva from "konva";
import type { HitCanvas, SceneCanvas } from "konva/lib/Canvas";
import type { Node } from "konva/lib/Node";
import { Layer } from "react-konva";
import { deferredWhileHeld } from "./layerDrawHold";

export class LeanKonvaLayer extends Konva.Layer {
  private sceneFresh = true;
  private hitFresh = true;

  setSize(size: { width: number; height: number }): this {
    super.setSize(size);
    this.sceneFresh = true;
    this.hitFresh = true;
    return this;
  }

  draw(): this {
    return this.sceneFresh && this.getStage() ? this.batchDraw() : super.draw();
  }

  // Konva's own, but its frame draws for certain: the draw above only asks for one.
  batchDraw(): this {
    if (this._waitingForDraw || deferredWhileHeld(this)) return this;
    this._waitingForDraw = true;
    Konva.Util.requestAnimFrame(() => {
      if (this.getStage()) super.draw();
      this._waitingForDraw = false;
    });
    return this;
  }

  drawScene(can?: SceneCanvas, top?: Node, bufferCanvas?: SceneCanvas): this {
    const own = !can || can === this.getCanvas();
    const fresh = own && this.sceneFresh;
    if (own) this.sceneFresh = false;
    return this.withoutClear(fresh, () => super.drawScene(can, top, bufferCanvas));
  }

  drawHit(can?: HitCanvas, top?: Node): this {
    if (!this.isListening()) return this;
    // Konva clears this layer's own hit canvas whichever canvas it draws into.
    const fresh = this.hitFresh;
    this.hitFresh = false;
    return this.withoutClear(fresh, () => super.drawHit(can, top));
  }

  private withoutClear(skip: boolean, draw: () => this): this {
    const clears = this.clearBeforeDraw();
    if (!skip || !clears) return draw();
    this.clearBeforeDraw(false);
    try {
      return draw();
    } finally {
      this.clearBeforeDraw(clears);
    }
  }
}

// The renderer makes a node of the Konva class named by the element type.
const TYPE = "QuickMarkupLeanLayer";
(Konva as unknown as Record<string, unknown>)[TYPE] = LeanKonvaLayer;

/** A `Layer` that leaves untouched what no one will look at. */
export const LeanLayer = TYPE as unknown as typeof Layer;

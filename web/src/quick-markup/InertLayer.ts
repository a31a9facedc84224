// A layer that never takes pointer input draws no hit graph. Konva clears a
// layer's hit canvas on every draw, listening or not; for a screen-sized layer
// the first clear alone writes a screen's worth of fresh memory that nothing
// ever reads (the stage asks only listening layers what is under the pointer).
import Konva from "konva";
import type { HitCanvas } from "konva/lib/Canvas";
import type { Node } from "konva/lib/Node";
import { Layer } from "react-konva";

export class InertKonvaLayer extends Konva.Layer {
  drawHit(can?: HitCanvas, top?: Node): this {
    return this.isListening() ? super.drawHit(can, top) : this;
  }
}

// The renderer makes a node of the Konva class named by the element type.
const TYPE = "QuickMarkupInertLayer";
(Konva as unknown as Record<string, unknown>)[TYPE] = InertKonvaLayer;

/** A `Layer` whose hit canvas stays untouched while it does not listen. */
export const InertLayer = TYPE as unknown as typeof Layer;
